#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessel::json {

// Appends compact JSON to a string: no whitespace between tokens. Strings escape the quote
// and the backslash, write backspace, tab, line feed, form feed and carriage return as their
// two-character escapes and other controls as \u00xx, and keep every other byte as it is.
// Floats take the shortest text that reads back exactly; non-finite ones are written null.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void null() { out_ += "null"; }
  void boolean(bool value) { out_ += value ? "true" : "false"; }
  void unsigned_integer(std::uint64_t value);
  void signed_integer(std::int64_t value);
  void floating(double value);
  void string(std::string_view text);
  void key(std::string_view key) {
    string(key);
    out_.push_back(':');
  }
  void begin_object() { out_.push_back('{'); }
  void end_object() { out_.push_back('}'); }
  void begin_array() { out_.push_back('['); }
  void end_array() { out_.push_back(']'); }
  void comma() { out_.push_back(','); }

 private:
  std::string& out_;
};

}  // namespace tessel::json
