/*
 * Forks a child that takes on a user's identity, runs the body there and writes its string into a
 * pipe for the parent. The parent reads to end of file before it waits: a child with more output
 * than the pipe holds would otherwise block in write and never exit. A child that did not exit
 * with 0 has its output replaced by a "child:" line.
 */
#include "iff/test_as_user.h"

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

std::string RunAs(const TestUser& user, const std::function<std::string()>& body,
                  ChildLimits limits) {
  int channel[2];
  if (::pipe(channel) != 0) return "child: no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "child: no fork";
  if (child == 0) {
    ::close(channel[0]);
    std::string result;
    if (limits.beforeIdentity) result = limits.beforeIdentity();
    // Groups and group ID change before the user ID, since giving up root also gives up the right
    // to change them.
    if (!result.empty()) {
      // The setup said why the body cannot run.
    } else if (user.uid != ::geteuid() &&
               (::setgroups(user.groups.size(), user.groups.data()) != 0 ||
                ::setresgid(user.gid, user.gid, user.gid) != 0 ||
                ::setresuid(user.uid, user.uid, user.uid) != 0)) {
      result = "child: could not become " + std::string(user.name);
    } else {
      if (limits.fileSizeLimit >= 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      result = body();
    }
    std::size_t done = 0;
    while (done < result.size()) {
      const ssize_t put = ::write(channel[1], result.data() + done, result.size() - done);
      if (put <= 0) break;
      done += std::size_t(put);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string output;
  char block[512];
  for (ssize_t got; (got = ::read(channel[0], block, sizeof block)) > 0;)
    output.append(block, std::size_t(got));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child: did not finish";
  return output;
}
