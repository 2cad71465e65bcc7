// Runs the built hardpoints executable as a user would, for tests.
#pragma once

#include <string>
#include <vector>

#include "testing/scratch_dir.h"

struct ToolRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct ToolEnvironment {
  std::string locale;       // LC_ALL for the child, when not empty
  long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, when not negative
  std::string input;        // what the child reads on standard input
  // The executable to run instead of the built one: a copy another user can
  // reach, where the build tree lies in a folder only its owner may enter.
  std::string program;
  // The child's working folder, when not empty: relative paths such as
  // "-a.iff" name files in it.
  std::string directory;
};

inline ToolEnvironment InLocale(std::string locale) {
  ToolEnvironment environment;
  environment.locale = std::move(locale);
  return environment;
}
inline ToolEnvironment WithFileSizeLimit(long bytes) {
  ToolEnvironment environment;
  environment.fileSizeLimit = bytes;
  return environment;
}

ToolRun RunTool(const std::vector<std::string>& args, const ToolEnvironment& environment = {});

using test_support::ReadFile;
using test_support::WriteFile;
