// Runs the built hardpoints executable as a user would, for tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ToolRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

struct ToolEnvironment {
  std::string locale;       // LC_ALL for the child, when not empty
  long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, when not negative
};

ToolRun RunTool(const std::vector<std::string>& args, const ToolEnvironment& environment = {});

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// A test with a fresh folder of its own under /tmp, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  std::string dir;
};
