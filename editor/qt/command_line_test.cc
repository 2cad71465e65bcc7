#include "editor/qt/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, NoArgumentOrOnePath) {
  struct Case {
    QStringList arguments;
    bool valid;
    std::optional<QString> path;
  };
  const Case cases[] = {
      {{"hardpoint-editor"}, true, std::nullopt},
      {{"hardpoint-editor", "ship.iff"}, true, "ship.iff"},
      {{"hardpoint-editor", "/abs/dir with space/ship.iff"}, true, "/abs/dir with space/ship.iff"},
      {{"hardpoint-editor", "--", "-odd.iff"}, true, "-odd.iff"},
      {{"hardpoint-editor", "--"}, true, std::nullopt},
      {{"hardpoint-editor", "a.iff", "b.iff"}, false, std::nullopt},
      {{"hardpoint-editor", "--help"}, false, std::nullopt},
      {{"hardpoint-editor", "-x"}, false, std::nullopt},
      {{"hardpoint-editor", ""}, false, std::nullopt},
      {{"hardpoint-editor", "--", "a.iff", "b.iff"}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CommandLine got = ParseCommandLine(c.arguments);
    EXPECT_EQ(got.valid, c.valid);
    EXPECT_EQ(got.path, c.path);
  }
}

TEST(CommandLineTest, UsageIsOneLineNamingTheProgram) {
  const QString usage = UsageLine("/usr/bin/hardpoint-editor");
  EXPECT_TRUE(usage.startsWith("usage: hardpoint-editor "));
  EXPECT_FALSE(usage.contains('\n'));
}

}  // namespace
