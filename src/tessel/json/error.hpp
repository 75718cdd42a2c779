#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tessel/error.hpp"

namespace tessel::json {

// A failed JSON read: the reader's reason and the position where it stopped (line from 1,
// column counting the bytes before it on its line). Line 0 means no position: failures
// found outside the text, such as a bare variant key where content is required.
// `message()` is the short form.
class ReadError : public Error {
 public:
  ReadError(std::string reason, std::size_t line, std::size_t column);

  const std::string& reason() const noexcept { return reason_; }
  std::size_t line() const noexcept { return line_; }
  std::size_t column() const noexcept { return column_; }
  // Error("reason", line: L, column: C), the reason quoted and escaped as debug text.
  std::string long_form() const;

 private:
  std::string reason_;
  std::size_t line_;
  std::size_t column_;
};

// "reason at line L column C", or the reason alone when line is 0.
std::string short_form(std::string_view reason, std::size_t line, std::size_t column);

}  // namespace tessel::json
