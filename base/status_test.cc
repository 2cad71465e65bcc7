/*
 * Pins down the messages that Status and Result build, and how each kind of construction ends up
 * in them. The cause texts are checked first, then Status with a system error, with a caller's
 * detail and with both, and last Result, which passes on its Status's answers or reports success
 * when it holds a value. Most cases sit in small tables of inputs and expected answers, so a new
 * case is usually one more row.
 */
#include "base/status.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The words users read: the editor shows these exactly, so a change here is a
// change of what it says.
TEST(CauseTextTest, EveryCauseHasItsOwnText) {
  const struct {
    Cause cause;
    const char* text;
  } cases[] = {
      {Cause::CannotRead, "Failed to open file"},
      {Cause::CannotWrite, "File is open or is read only"},
      {Cause::NotAMesh, "File is not a DETA mesh"},
      {Cause::NoHardForm, "File does not contain a HARD form"},
      {Cause::InvalidHardpoint, "File contains an invalid hardpoint"},
      {Cause::TooLarge, "File is too large to save"},
      {Cause::Damaged, "File is damaged and cannot be saved"},
  };
  for (const auto& c : cases) EXPECT_STREQ(CauseText(c.cause), c.text);

  // No two failures read alike, and none reads as nothing.
  const Cause failures[] = {Cause::CannotRead, Cause::CannotWrite,     Cause::Locked,
                            Cause::NotAMesh,   Cause::NoHardForm,      Cause::InvalidHardpoint,
                            Cause::TooLarge,   Cause::Damaged,         Cause::BadName,
                            Cause::NameTaken,  Cause::InvalidArgument, Cause::Failed};
  for (Cause a : failures) {
    EXPECT_NE(std::string(CauseText(a)), "") << int(a);
    for (Cause b : failures) {
      if (a == b) continue;
      // One side has to be a std::string: two plain char pointers would be compared by address,
      // not by their characters.
      EXPECT_NE(std::string(CauseText(a)), CauseText(b)) << int(a) << " " << int(b);
    }
  }
}

TEST(StatusTest, SuccessSaysNothing) {
  // The default constructor, the conversion from Done and a bare Cause::Success must be
  // indistinguishable to a caller.
  for (const Status& status : {Status(), Status(Done{}), Status(Cause::Success)}) {
    EXPECT_TRUE(status);
    EXPECT_EQ(status.Why(), Cause::Success);
    EXPECT_FALSE(status.SystemError());
    EXPECT_EQ(status.Error(), "");
  }
}

// The system's error stays comparable, and its words join the message: after
// the cause's text for a read, alone for a write or a lock, whose own texts
// only guess at them.
TEST(StatusTest, CarriesTheSystemError) {
  // The expected messages are put together from message() because the wording belongs to the
  // standard library and the platform.
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
  const struct {
    Status status;
    std::error_code error;
    std::string message;
  } cases[] = {
      {Status(Cause::CannotRead, denied), denied, "Failed to open file: " + denied.message()},
      {Status(Cause::CannotRead), {}, "Failed to open file"},
      {Status(Cause::CannotWrite, full), full, full.message()},
      {Status(Cause::CannotWrite), {}, "File is open or is read only"},
      {Status(Cause::Locked, denied), denied, denied.message()},
      {Status(Cause::NotAMesh), {}, "File is not a DETA mesh"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.status);
    EXPECT_EQ(c.status.SystemError(), c.error);
    EXPECT_EQ(c.status.Error(), c.message);
  }
  // Comparing with std::errc goes through the portable error condition, so callers can test for a
  // kind of error without knowing its category.
  EXPECT_EQ(Status(Cause::CannotRead, denied).SystemError(), std::errc::permission_denied);
}

// A caller's own words replace the cause's text in the message but not the
// cause, which the editor shows.
TEST(StatusTest, DetailReplacesTheCauseText) {
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  // The empty braces mean no system error, so the detail alone is the message, with no colon after
  // it.
  const Status tooLarge(Cause::TooLarge, {}, "File is too large to save (12 bytes)");
  EXPECT_EQ(tooLarge.Why(), Cause::TooLarge);
  EXPECT_EQ(tooLarge.Detail(), "File is too large to save (12 bytes)");
  EXPECT_EQ(tooLarge.Error(), "File is too large to save (12 bytes)");

  // Without the detail, this cause and error would give the system's words alone; the detail
  // brings back the two-part form.
  const Status written(Cause::CannotWrite, denied, "standard output");
  EXPECT_EQ(written.Error(), "standard output: " + denied.message());

  // Failure converts to Status implicitly, and a cause left out becomes Failed.
  const Status usage = Failure{"give NAME or --index, not both"};
  EXPECT_EQ(usage.Why(), Cause::Failed);
  EXPECT_EQ(usage.Error(), "give NAME or --index, not both");
  const Status argument = Failure{"--index needs a number", Cause::InvalidArgument};
  EXPECT_EQ(argument.Why(), Cause::InvalidArgument);
  EXPECT_EQ(argument.Error(), "--index needs a number");
}

TEST(ResultTest, HoldsAValue) {
  // A unique_ptr cannot be copied, so this compiles only while Result moves its value in and hands
  // it out by reference.
  Result<std::unique_ptr<std::string>> held(std::make_unique<std::string>("gun_1"));
  // This has to stop the test on failure, since dereferencing a Result without a value makes
  // std::get throw.
  ASSERT_TRUE(held);
  EXPECT_EQ(**held, "gun_1");
  EXPECT_EQ((*held)->size(), 5u);
  EXPECT_EQ(held.Why(), Cause::Success);
  EXPECT_FALSE(held.SystemError());
  EXPECT_EQ(held.Error(), "");
  EXPECT_TRUE(held.AsStatus());
}

TEST(ResultTest, HoldsTheStatusOfItsFailure) {
  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  // The first is built in place from cause and error, the second takes a finished Status; both
  // must answer alike.
  const Result<int> cases[] = {Result<int>(Cause::CannotRead, missing),
                               Result<int>(Status(Cause::CannotRead, missing))};
  for (const Result<int>& failed : cases) {
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.Why(), Cause::CannotRead);
    EXPECT_EQ(failed.SystemError(), missing);
    EXPECT_EQ(failed.Error(), "Failed to open file: " + missing.message());
    const Status status = failed.AsStatus();
    EXPECT_EQ(status.Why(), Cause::CannotRead);
    EXPECT_EQ(status.SystemError(), missing);
  }
  // Result needs its own constructor from Failure here: going by way of Status would take two
  // user-defined conversions, and the language allows one.
  const Result<int> refused = Failure{"no hardpoint is named 'x'"};
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Error(), "no hardpoint is named 'x'");
}

}  // namespace
