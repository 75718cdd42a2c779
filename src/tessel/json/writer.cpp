#include "tessel/json/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "tessel/json/float_text.hpp"

namespace tessel::json {
namespace {

// For each byte: 0 when written as it is, 'u' for \u00xx, else the letter after the backslash.
constexpr std::array<char, 256> escapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

}  // namespace

void Writer::unsigned_integer(std::uint64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, result.ptr);
}

void Writer::signed_integer(std::int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, result.ptr);
}

void Writer::floating(double value) {
  if (!std::isfinite(value)) {
    null();
    return;
  }
  append_float(out_, value);
}

void Writer::string(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out_.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const char escape = escapes[byte];
    if (escape == 0) continue;
    out_.append(text.data() + run, i - run);
    run = i + 1;
    out_.push_back('\\');
    out_.push_back(escape);
    if (escape == 'u') {
      out_ += "00";
      out_.push_back(hex[byte >> 4]);
      out_.push_back(hex[byte & 0xf]);
    }
  }
  out_.append(text.data() + run, text.size() - run);
  out_.push_back('"');
}

}  // namespace tessel::json
