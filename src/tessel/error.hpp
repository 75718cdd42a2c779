#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace tessel {

// Every failure inside the library is a tessel::Error carrying one text. It is thrown
// where the failure is found and caught only by the Python layer, which puts the text
// after the prefix of the function that failed.
class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

// The error of the compile, create, upgrade, request and listing operations.
class CompileError : public Error {
 public:
  using Error::Error;
};

// A data science verification that found a difference or could not decode its input.
class VerificationError : public Error {
 public:
  using Error::Error;
};

// Runs `body`; a tessel::Error escaping it is rethrown as a CompileError whose text is
// `context` followed by the original text ("Failed to decode history_pin: " + inner).
template <typename Body>
decltype(auto) with_context(std::string_view context, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const Error& inner) {
    throw CompileError(std::string(context) + inner.message());
  }
}

}  // namespace tessel
