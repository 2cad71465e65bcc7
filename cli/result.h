// How the tool's helpers report: a value, or the message saying why there is
// none. The command that asked decides where the message goes and which exit
// status it means; helpers neither print nor throw.
#pragma once

#include <string>
#include <utility>
#include <variant>

// Why a helper has no value for its caller.
struct Failure {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : outcome(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : outcome(std::in_place_index<1>, std::move(failure.message)) {}

  explicit operator bool() const { return outcome.index() == 0; }
  T& operator*() { return std::get<0>(outcome); }
  const T& operator*() const { return std::get<0>(outcome); }
  T* operator->() { return &std::get<0>(outcome); }
  const T* operator->() const { return &std::get<0>(outcome); }
  // The failure's message; empty when there is a value.
  const std::string& Error() const {
    static const std::string none;
    return outcome.index() == 1 ? std::get<1>(outcome) : none;
  }

 private:
  std::variant<T, std::string> outcome;
};

// A step that gives no value, only success or the message of its failure.
struct Done {};
using Status = Result<Done>;
