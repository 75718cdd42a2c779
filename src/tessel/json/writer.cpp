#include "tessel/json/writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "tessel/json/float_text.hpp"
#include "tessel/json/string_scan.hpp"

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

// The text is written straight into the caller's string, which is kept longer than the text while
// writing: growing it four times over at a time touches fewer fresh pages and copies less than
// doubling, and the room never written costs no memory.
Writer::Writer(std::string& out) : out_(out) {
  const std::size_t used = out_.size();
  out_.resize_and_overwrite(std::max<std::size_t>(out_.capacity(), used + 64),
                            [](char*, std::size_t size) { return size; });
  cur_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

Writer::~Writer() { out_.resize(static_cast<std::size_t>(cur_ - out_.data())); }

void Writer::grow(std::size_t count) {
  const auto used = static_cast<std::size_t>(cur_ - out_.data());
  out_.resize_and_overwrite(std::max(4 * out_.size(), used + count), [](char*, std::size_t size) { return size; });
  cur_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void Writer::unsigned_integer(std::uint64_t value) {
  reserve(20);
  cur_ = std::to_chars(cur_, end_, value).ptr;
}

void Writer::signed_integer(std::int64_t value) {
  reserve(20);
  cur_ = std::to_chars(cur_, end_, value).ptr;
}

void Writer::floating(double value) {
  if (!std::isfinite(value)) {
    null();
    return;
  }
  reserve(max_float_text);
  cur_ = write_float(cur_, value);
}

void Writer::floating(float value) {
  if (!std::isfinite(value)) {
    null();
    return;
  }
  reserve(max_float_text);
  cur_ = write_float(cur_, value);
}

void Writer::string(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  // Room for the quotes and the plain bytes; escapes ask for more as they come.
  reserve(text.size() + 2);
  *cur_++ = '"';
  const char* p = text.data();
  const char* end = p + text.size();
  bool non_ascii = false;
  for (;;) {
    const std::size_t run = plain_run(p, end, non_ascii);
    std::memcpy(cur_, p, run);
    cur_ += run;
    p += run;
    if (p == end) break;
    const auto byte = static_cast<unsigned char>(*p++);
    const char escape = escapes[byte];
    // The escape takes up to six bytes where the byte took one.
    reserve(6 + static_cast<std::size_t>(end - p) + 1);
    *cur_++ = '\\';
    *cur_++ = escape;
    if (escape == 'u') {
      *cur_++ = '0';
      *cur_++ = '0';
      *cur_++ = hex[byte >> 4];
      *cur_++ = hex[byte & 0xf];
    }
  }
  *cur_++ = '"';
}

}  // namespace tessel::json
