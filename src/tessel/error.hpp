#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace tessel {

// Every failure inside the library is a tessel::Error carrying one text, thrown where the
// failure is found. The Python layer catches what escapes a call and puts the text after the
// prefix of the function that failed; inside the library an error is caught only to give it a
// context (with_prefix, with_context) or where a failure is itself the answer (a stored room
// that does not verify as given is compiled again, say).
class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  Error(const Error&) = default;
  Error(Error&&) = default;
  Error& operator=(const Error&) = default;
  Error& operator=(Error&&) = default;
  ~Error() override;
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

// The error of the compile, create, upgrade, request and listing operations.
class CompileError : public Error {
 public:
  using Error::Error;
  CompileError(const CompileError&) = default;
  CompileError(CompileError&&) = default;
  CompileError& operator=(const CompileError&) = default;
  CompileError& operator=(CompileError&&) = default;
  ~CompileError() override;
};

// A data science verification that found a difference or could not decode its input.
class VerificationError : public Error {
 public:
  using Error::Error;
  VerificationError(const VerificationError&) = default;
  VerificationError(VerificationError&&) = default;
  VerificationError& operator=(const VerificationError&) = default;
  VerificationError& operator=(VerificationError&&) = default;
  ~VerificationError() override;
};

// The text of a caught error that a prefix goes before: its message, or the long form of
// the error types that have one (json::ReadError, proto::DecodeError).
enum class ErrorText { message, long_form };

// Runs `body`; a `Caught` escaping it is rethrown as a `Target` whose text is `prefix`
// followed by the caught error's text in the given form.
template <class Target, class Caught = Error, ErrorText form = ErrorText::message, typename Body>
decltype(auto) with_prefix(std::string_view prefix, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const Caught& inner) {
    if constexpr (form == ErrorText::message) {
      throw Target{std::string(prefix) + inner.message()};
    } else {
      throw Target{std::string(prefix) + inner.long_form()};
    }
  }
}

// Runs `body`; a tessel::Error escaping it is rethrown as a CompileError whose text is
// `context` followed by the original text ("Failed to decode history_pin: " + inner).
template <typename Body>
decltype(auto) with_context(std::string_view context, Body&& body) {
  return with_prefix<CompileError>(context, std::forward<Body>(body));
}

}  // namespace tessel
