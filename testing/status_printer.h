// Status and Result<T> in test output: a failed assertion on one shows its
// cause, where ASSERT_TRUE(document.Save(...)) shows only "false".
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "base/status.h"

// "OK", or the failure: the message the user would read, the cause's number
// and the system's error when there was one.
inline void PrintTo(const Status& status, std::ostream* out) {
  if (status) {
    *out << "OK";
    return;
  }
  *out << "failed (cause " << static_cast<int>(status.Why()) << "): " << status.Error();
  if (const std::error_code error = status.SystemError()) {
    *out << " [" << error.category().name() << ' ' << error.value() << ']';
  }
}

template <class T>
void PrintTo(const Result<T>& result, std::ostream* out) {
  if (result) {
    *out << "a value";
  } else {
    PrintTo(result.AsStatus(), out);
  }
}

namespace test_support {

inline ::testing::AssertionResult IsOk(const char* expression, const Status& status) {
  if (status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << expression << " " << ::testing::PrintToString(status);
}

template <class T>
::testing::AssertionResult IsOk(const char* expression, const Result<T>& result) {
  return IsOk(expression, result.AsStatus());
}

}  // namespace test_support

// The expression, a Status or Result<T>, succeeded; a failure prints its cause.
#define EXPECT_OK(expression) EXPECT_PRED_FORMAT1(::test_support::IsOk, expression)
#define ASSERT_OK(expression) ASSERT_PRED_FORMAT1(::test_support::IsOk, expression)
