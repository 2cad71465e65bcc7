/*
 * Runs the OK macros and the printers on good and failed values and checks the text they give.
 * Reported catches the failures of a deliberate EXPECT_OK so that they don't fail the running
 * test; GoogleTest's own failure macros do this for the Result cases, and PrintToString shows the
 * printers alone.
 */
#include "testing/status_printer.h"

#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// What one EXPECT_OK reported: its failures' messages.
std::vector<std::string> Reported(const Status& status) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    // The reporter takes failures only until this block ends, so later assertions reach the real
    // test again.
    EXPECT_OK(status);
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

struct FailureCase {
  const char* what;
  Status status;
  std::vector<std::string> shown;  // each part the message must hold
};

TEST(StatusPrinter, AFailureShowsItsCause) {
  const FailureCase cases[] = {
      {"a cause alone", Status(Cause::Damaged), {"File is damaged and cannot be saved", "cause 8"}},
      {"the caller's words", Failure{"the disk is full", Cause::CannotWrite}, {"the disk is full"}},
      {"a system error",
       Status(Cause::CannotRead, std::make_error_code(std::errc::no_such_file_or_directory)),
       {"Failed to open file", std::make_error_code(std::errc::no_such_file_or_directory).message(),
        "[generic 2]"}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> messages = Reported(c.status);
    ASSERT_EQ(messages.size(), 1u);
    // EXPECT_OK prints its argument as written, here the name of Reported's parameter, and PrintTo
    // adds "failed".
    EXPECT_EQ(messages[0].rfind("status failed", 0), 0u) << messages[0];  // the expression first
    for (const std::string& part : c.shown) {
      EXPECT_NE(messages[0].find(part), std::string::npos) << messages[0];
    }
  }
}

TEST(StatusPrinter, SuccessPasses) {
  EXPECT_TRUE(Reported(Status(Done{})).empty());
  EXPECT_OK(Result<int>(3));
  EXPECT_EQ(::testing::PrintToString(Status()), "OK");
}

TEST(StatusPrinter, AResultWithoutAValueShowsWhy) {
  // The number is the enumerator's value, so reordering Cause changes this text.
  EXPECT_EQ(::testing::PrintToString(Result<int>(Cause::NotAMesh)),
            "failed (cause 4): File is not a DETA mesh");
  EXPECT_EQ(::testing::PrintToString(Result<int>(7)), "a value");
  EXPECT_NONFATAL_FAILURE(EXPECT_OK(Result<int>(Cause::NoHardForm)),
                          "File does not contain a HARD form");
  // The macro runs its statement in a function of its own: ASSERT_OK returns from there, not from
  // this test, and the statement can't use local variables.
  EXPECT_FATAL_FAILURE(ASSERT_OK(Result<int>(Cause::TooLarge)), "File is too large to save");
}

}  // namespace
