// How every layer below the command line reports failure: a Status names the
// cause, keeps the system's error when there was one and may carry a text of
// the caller's own; a Result<T> holds either a value or the Status saying why
// there is none. Nothing here throws or prints: whoever asked decides where
// the words go.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <variant>

// Why a step failed. The texts are what the user reads for each (CauseText).
enum class Cause {
  Success,
  CannotRead,        // a file could not be opened or read whole
  CannotWrite,       // a file could not be written
  Locked,            // another process holds the file
  NotAMesh,          // the file is no FORM "DETA"
  NoHardForm,        // a mesh without FORM "HARD"
  InvalidHardpoint,  // a hardpoint chunk that does not hold one
  TooLarge,          // a copy that would not fit the writer; nothing was written
  Damaged,           // an element that does not fit where it lies: a copy would lose data
  OutOfMemory,       // a copy for which the memory was not there; nothing was written
  BadName,           // a hardpoint name with characters names may not have
  NameTaken,         // another hardpoint has the name
  InvalidArgument,   // a request that makes no sense as given
  Failed,            // any other failure; its detail says what
};

// The text of a cause, as the editor shows it.
const char* CauseText(Cause cause);

// A step that gives no value succeeded.
struct Done {};

// A failure in the caller's own words, for a cause whose text says too
// little.
struct Failure {
  std::string message;
  Cause cause = Cause::Failed;
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Done) {}
  Status(Cause cause, std::error_code error = {}, std::string text = {})
      : why(cause), systemError(error), detail(std::move(text)) {}
  Status(Failure failure) : why(failure.cause), detail(std::move(failure.message)) {}

  explicit operator bool() const { return why == Cause::Success; }
  Cause Why() const { return why; }
  // The system's error behind the failure; empty when there was none.
  std::error_code SystemError() const { return systemError; }
  // The caller's own words; empty when the cause's text says it.
  const std::string& Detail() const { return detail; }
  // The whole message, for a reader who also wants the system's words: the
  // detail or else the cause's text, then the system's words for the error.
  // A failed write or lock names its cause by the system's words alone, as
  // its own text only guesses at them. Empty on success.
  std::string Error() const;

 private:
  Cause why = Cause::Success;
  std::error_code systemError;
  std::string detail;
};

// A value, or the Status saying why there is none.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : outcome(std::in_place_index<0>, std::move(value)) {}
  // status must be a failure: a Result that succeeds holds a value.
  Result(Status status) : outcome(std::in_place_index<1>, std::move(status)) {}
  Result(Failure failure) : outcome(std::in_place_index<1>, std::move(failure)) {}
  Result(Cause cause, std::error_code error = {}) : outcome(std::in_place_index<1>, cause, error) {}

  explicit operator bool() const { return outcome.index() == 0; }
  T& operator*() { return std::get<0>(outcome); }
  const T& operator*() const { return std::get<0>(outcome); }
  T* operator->() { return &std::get<0>(outcome); }
  const T* operator->() const { return &std::get<0>(outcome); }

  // Success when there is a value.
  Status AsStatus() const { return outcome.index() == 1 ? std::get<1>(outcome) : Status(); }
  Cause Why() const { return outcome.index() == 1 ? std::get<1>(outcome).Why() : Cause::Success; }
  std::error_code SystemError() const {
    return outcome.index() == 1 ? std::get<1>(outcome).SystemError() : std::error_code();
  }
  // The failure's message; empty when there is a value.
  std::string Error() const { return outcome.index() == 1 ? std::get<1>(outcome).Error() : ""; }

 private:
  std::variant<T, Status> outcome;
};
