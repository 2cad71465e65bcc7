// The Windows tool's own expansion of "*" and "?", as a Unix shell would do it.
#include "cli/wildcards.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/scratch_dir.h"
#ifdef _WIN32
#include <sstream>

#include "cli/command_line.h"
#endif

namespace {

TEST(WildcardMatch, MatchesAsAShellDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.iff", "ship.iff", true},
      {"*.iff", "ship.iff.bak", false},
      {"*.iff", "SHIP.IFF", true},  // Windows names ignore ASCII case
      {"*", "ship.iff", true},
      {"*", ".hidden.iff", false},
      {".*", ".hidden.iff", true},
      {"s?ip.iff", "ship.iff", true},
      {"s?ip.iff", "sip.iff", false},
      {"?.iff", "é.iff", true},  // one code point, two bytes
      {"?.iff", "😀.iff", true},  // one code point, four bytes
      {"??.iff", "😀.iff", false},
      {"Ca?ón*", "Cañón.iff", true},
      {"*ón.iff", "Cañón.iff", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"**", "", true},
      {"", "", true},
      {"", "x", false},
      {"x", "", false},
      {"*x", "\xff\xfex", true},  // bytes that are not UTF-8 still match
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches);
  }
}

TEST(ExpandWildcards, PathsOfTheMatchesSortedOrTheArgumentAsTyped) {
  const test_support::ScratchDir scratch;
  const std::u8string base = scratch.Path().u8string();
  const std::string dir(base.begin(), base.end());
  const auto make = [&](const char* name) {
    const std::string utf8(name);
    test_support::WriteFile(scratch.Path() / std::u8string(utf8.begin(), utf8.end()), "x");
  };
  std::filesystem::create_directory(scratch.Path() / "lod1");
  std::filesystem::create_directory(scratch.Path() / "lod2");
  for (const char* name : {"b.iff", "a.iff", "Cañón.iff", "notes.txt", ".hidden.iff", "lod1/x.iff",
                           "lod2/y.iff", "lod2/z.txt"})
    make(name);

  struct Case {
    std::string argument;
    std::vector<std::string> expanded;
  };
  const Case cases[] = {
      {dir + "/*.iff", {dir + "/Cañón.iff", dir + "/a.iff", dir + "/b.iff"}},
      {dir + "/?.iff", {dir + "/a.iff", dir + "/b.iff"}},
      {dir + "/lod*/*.iff", {dir + "/lod1/x.iff", dir + "/lod2/y.iff"}},
      {dir + "/*/z.txt", {dir + "/lod2/z.txt"}},
      {dir + "/*.none", {dir + "/*.none"}},  // nothing matches: as typed
      {dir + "/plain.iff", {dir + "/plain.iff"}},
      {"--format", {"--format"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(ExpandWildcards({c.argument}), c.expanded);
  }
  // Several arguments keep their order, each expanded in place.
  EXPECT_EQ(ExpandWildcards({"list", dir + "/?.iff", "--format", "json"}),
            (std::vector<std::string>{"list", dir + "/a.iff", dir + "/b.iff", "--format", "json"}));
}

#ifdef _WIN32
// A pattern that matches nothing stays as typed, as in a shell, and then says
// so, rather than the system's "invalid name" for its "*", whether the
// command reports failures itself (list) or as findings (check).
TEST(ExpandWildcards, APatternMatchingNothingSaysSo) {
  const test_support::ScratchDir scratch;
  const std::u8string base = scratch.Path().u8string();
  const std::string pattern = std::string(base.begin(), base.end()) + "\\*.none";
  for (const char* command : {"list", "check"}) {
    SCOPED_TRACE(command);
    CommandLine commandLine;
    const ParsedCommand parsed = commandLine.Parse(ExpandWildcards({"hardpoints", command, pattern}));
    ASSERT_TRUE(parsed.run);
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(parsed.run(Console{in, out, err}), kExitFileError);
    // list says it on stderr, check among its findings on stdout.
    const std::string said = out.str() + err.str();
    EXPECT_NE(said.find("No file matches the pattern"), std::string::npos) << said;
    EXPECT_EQ(said.find("Invalid name"), std::string::npos) << said;
  }
}
#endif

}  // namespace
