// Runs test code in a child process as another user, since the tests run as
// root and root passes every permission check. POSIX only.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct TestUser {
  const char* name;
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary groups
};

inline const TestUser kRoot{"Root", 0, 0, {}};
// nobody, also in the group of the files "another user" owns in tests.
inline constexpr uid_t kOtherUid = 4242;
inline constexpr gid_t kOtherGid = 4242;
inline const TestUser kNobody{"Nobody", 65534, 65534, {kOtherGid}};

struct ChildLimits {
  long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes when not negative (SIGXFSZ ignored)
  // Runs as the test's own user before the identity is taken (say, to mount
  // something in a namespace of the child's); what it returns, when not
  // empty, is the child's result instead of body's.
  std::function<std::string()> beforeIdentity;
};

// Runs body in a forked child that has taken user's identity; returns what
// body returned, or a line starting "child:" when the child could not take
// the identity or did not finish normally.
std::string RunAs(const TestUser& user, const std::function<std::string()>& body,
                  ChildLimits limits = {});
