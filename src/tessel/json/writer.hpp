#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessel::json {

// Whether `text` needs no escape in a JSON string.
constexpr bool is_plain(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') return false;
  }
  return true;
}

// Appends compact JSON to a string: no whitespace between tokens. Strings escape the quote
// and the backslash, write backspace, tab, line feed, form feed and carriage return as their
// two-character escapes and other controls as \u00xx, and keep every other byte as it is.
// Floats take the shortest text that reads back exactly; non-finite ones are written null.
// The string holds the text once the writer is gone; while it writes, it owns the string.
class Writer {
 public:
  explicit Writer(std::string& out);
  // Cuts the string to the text written.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void null() { append("null", 4); }
  void boolean(bool value) { value ? append("true", 4) : append("false", 5); }
  void unsigned_integer(std::uint64_t value);
  void signed_integer(std::int64_t value);
  void floating(double value);
  void floating(float value);
  // Out of line where string_of falls back on it, so that string_of's short path saves no registers for it.
  [[gnu::noinline]] void string(std::string_view text);
  // The same for a string's own text: a short one whose room holds sixteen bytes (as every
  // string's does that keeps its text inside the object) is looked at and copied as one block.
  void string_of(const std::string& text);
  void key(std::string_view key) {
    string(key);
    put(':');
  }
  // A string or key known to need no escape (see is_plain): the declared keys and names.
  void plain_string(std::string_view text) {
    reserve(text.size() + 2);
    *cur_++ = '"';
    std::memcpy(cur_, text.data(), text.size());
    cur_ += text.size();
    *cur_++ = '"';
  }
  void plain_key(std::string_view key) {
    reserve(key.size() + 3);
    *cur_++ = '"';
    std::memcpy(cur_, key.data(), key.size());
    cur_ += key.size();
    *cur_++ = '"';
    *cur_++ = ':';
  }
  // Text written as it is: punctuation and declared keys put together beforehand.
  [[gnu::always_inline]] void verbatim(std::string_view text) { append(text.data(), text.size()); }
  void begin_object() { put('{'); }
  void end_object() { put('}'); }
  void begin_array() { put('['); }
  void end_array() { put(']'); }
  void comma() { put(','); }

 private:
  void reserve(std::size_t count) {
    if (count > static_cast<std::size_t>(end_ - cur_)) grow(count);
  }
  void grow(std::size_t count);
  // The rest of string() after the opening quote, for a text that may need escapes.
  void escaped_string(std::string_view text);
  void put(char c) {
    reserve(1);
    *cur_++ = c;
  }
  [[gnu::always_inline]] void append(const char* text, std::size_t size) {
    reserve(size);
    std::memcpy(cur_, text, size);
    cur_ += size;
  }

  // The text so far is [out_.data(), cur_); [cur_, end_) is room not yet written.
  std::string& out_;
  char* cur_;
  char* end_;
};

}  // namespace tessel::json
