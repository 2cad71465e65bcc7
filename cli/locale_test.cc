// The commands' number text under a comma-decimal locale. Each command runs
// in this process twice, in the classic locale and with the C and C++
// global locales German; what it prints and saves must not differ. A number
// written or read through printf, strtod or a stream's own locale would.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "cli/commands.h"
#include "cli/mesh_bytes.h"
#include "cli/view_command.h"
#include "testing/german_locale.h"
#include "testing/scratch_dir.h"

namespace {

using mesh_bytes::At;
using mesh_bytes::Mesh;

// The exit status and both texts one run leaves, which is all the test compares. The status is -1
// until a command has returned one.
struct Outcome {
  int status = -1;
  std::string out, err;
  bool operator==(const Outcome&) const = default;
};

// The command on a mesh given on standard input, as "-" is.
template <class Request>
Outcome RunCommand(int (*command)(const Request&, Console), const Request& request,
                   const std::string& mesh) {
  // Made afresh for each run, because a stream takes the global C++ locale at its construction.
  // Streams kept from the classic pass would still write "0.5" in the German one and hide a
  // difference.
  std::istringstream in(mesh);
  std::ostringstream out, err;
  Outcome outcome;
  outcome.status = command(request, Console{in, out, err});
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

// One command with its request bound in, so that requests of different types fit in one vector and
// run alike.
struct LocaleCase {
  std::string what;
  std::function<Outcome(const std::string& mesh)> run;
};

template <class Request>
LocaleCase Case(std::string what, int (*command)(const Request&, Console), Request request) {
  // The request is captured by value: the locals of Cases() are gone when the test calls run, and
  // both passes must start from the same request.
  return {std::move(what), [command, request](const std::string& mesh) {
            return RunCommand(command, request, mesh);
          }};
}

template <class Request>
Request OnInput() {
  Request request;
  // The bases a request type has decide which fields are filled. A discarded branch is not
  // instantiated, so a type without the member still compiles.
  if constexpr (std::is_base_of_v<MeshArgument, Request>) request.file = kStandardStream;
  if constexpr (std::is_base_of_v<MeshArguments, Request>) request.files = {kStandardStream};
  // As the tool does for a mesh on standard input.
  if constexpr (std::is_base_of_v<OutputOption, Request>) request.output = kStandardStream;
  return request;
}

template <class Request>
Request WithFormat(const char* format) {
  Request request = OnInput<Request>();
  request.format = format;
  return request;
}

// Decimals, a leading point, a sign and a value the editor's rule snaps to 0.
template <class Request>
Request WithValues(const char* name) {
  Request request = OnInput<Request>();
  request.name = name;
  request.values = {"1.5", "-.25", "0.00005", "12.5", "-0.75", "1e-3"};
  return request;
}

class CommandLocaleTest : public ::testing::Test {
 protected:
  // The fractions are exact in a float, and gun_1 differs between the two meshes (1.5 and 0.25
  // here, 1.25 and 0.5 in other), so diff and import have decimals to deal with.
  const std::string mesh = Mesh({{"gun_1", At(1.5f, -2, 0.25f)}, {"engine", At(0, 100, -7.125f)}});
  const std::string other = Mesh({{"gun_1", At(1.25f, -2, 0.5f)}}, "other");
  test_support::ScratchDir dir;

  // Call this before the locale changes: it runs the exports that write the import tables, and
  // those files must hold classic number text. Cases keep only paths, so dir has to outlast both
  // passes.
  std::vector<LocaleCase> Cases() {
    std::vector<LocaleCase> cases;
    for (const char* format : {"table", "csv", "json"})
      cases.push_back(
          Case(std::string("list ") + format, ListCommand, WithFormat<ListRequest>(format)));
    for (const char* format : {"csv", "json"}) {
      ExportRequest request = WithFormat<ExportRequest>(format);
      request.output.reset();
      cases.push_back(Case(std::string("export ") + format, ExportCommand, request));
      // A table to import, as the tool exports it.
      const std::string table = dir.File(std::string("table.") + format);
      // Exported from other, not from mesh, so the table brings in numbers the imported-to mesh
      // does not have yet.
      test_support::WriteFile(table, RunCommand(ExportCommand, request, other).out);
      ImportRequest import = OnInput<ImportRequest>();
      import.table = table;
      cases.push_back(Case(std::string("import ") + format, ImportCommand, import));
    }
    cases.push_back(Case("set", SetCommand, WithValues<SetRequest>("gun_1")));
    cases.push_back(Case("add", AddCommand, WithValues<AddRequest>("turret")));
    MirrorRequest mirror = OnInput<MirrorRequest>();
    mirror.name = "gun_1";
    mirror.as = "gun_2";
    cases.push_back(Case("mirror", MirrorCommand, mirror));
    for (const char* format : {"", "json"}) {
      cases.push_back(
          Case(std::string("check ") + format, CheckCommand, WithFormat<CheckRequest>(format)));
      DiffRequest diff = WithFormat<DiffRequest>(format);
      diff.second = dir.File("other.iff");
      test_support::WriteFile(diff.second, other);
      cases.push_back(Case(std::string("diff ") + format, DiffCommand, diff));
    }
    ViewRequest view = OnInput<ViewRequest>();
    view.output.reset();
    cases.push_back(Case("view", ViewCommand, view));
    return cases;
  }
};

// The classic pass has to finish before german is constructed, since the locale is global to the
// process.
TEST_F(CommandLocaleTest, NumberTextIsTheSameUnderAGermanLocale) {
  const std::vector<LocaleCase> cases = Cases();
  std::vector<Outcome> classic;
  for (const LocaleCase& c : cases) {
    classic.push_back(c.run(mesh));
    // Two empty outputs would compare equal later and prove nothing.
    EXPECT_NE(classic.back().out, "") << c.what << ": prints nothing";
  }

  const test_support::GermanLocale german;
  REQUIRE_GERMAN_LOCALE(german);
#ifndef _WIN32
  // Without this, a platform whose streams stayed classic would pass without testing them. On
  // Windows the stream check below is made only if they did switch.
  ASSERT_TRUE(german.StreamsToo());
#endif
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 0.5);
  ASSERT_STREQ(printed, "0,5") << "the C locale is in force";
  // Reading is checked as well as writing: in the classic locale strtod stops at the comma and
  // returns 0.
  ASSERT_EQ(std::strtod("0,5", nullptr), 0.5);
  if (german.StreamsToo()) {
    std::ostringstream stream;
    stream << 0.5;
    ASSERT_EQ(stream.str(), "0,5") << "the C++ global locale is in force";
  }

  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    // Same closure and same mesh bytes as in the first pass, paired by index, so only the locale
    // differs. A 1.5 printed through printf would show here as 1,5.
    const Outcome outcome = cases[k].run(mesh);
    EXPECT_EQ(outcome.status, classic[k].status);
    EXPECT_EQ(outcome.out, classic[k].out);
    EXPECT_EQ(outcome.err, classic[k].err);
  }
}

}  // namespace
