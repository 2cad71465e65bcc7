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
  // RLIMIT_AS in bytes, when not negative: memory the child cannot have.
  long addressSpaceLimit = -1;
  // Standard input: this descriptor instead of input when not negative (the
  // caller keeps it), or none at all when closed.
  int inputDescriptor = -1;
  bool inputClosed = false;
  // Standard output: this descriptor (the caller keeps it) or the file at
  // this path ("/dev/full") instead of what out captures.
  int outputDescriptor = -1;
  std::string outputPath;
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
