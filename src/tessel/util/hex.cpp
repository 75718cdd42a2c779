/*
 * Converts bytes to hexadecimal text and back, one pair of digits at a time.
 */
#include "tessel/util/hex.hpp"

#include "tessel/error.hpp"
#include "tessel/util/debug_quote.hpp"

#include <fmt/format.h>
#include <cstdint>

namespace tessel::util {
namespace {

constexpr char lower_digits[] = "0123456789abcdef";

unsigned digit_at(std::string_view text, std::size_t position) {
  const auto c = static_cast<std::uint8_t>(text[position]);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // A single byte is shown, not a decoded character: 0xc3 appears as the character U+00C3 even
  // when it begins a UTF-8 sequence.
  throw Error(fmt::format("Invalid character {} at position {}", debug_quoted_char(c), position));
}

}  // namespace

std::string hex_encode(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    // Where char is signed, a byte such as 0xff would otherwise shift to a negative index.
    const auto value = static_cast<std::uint8_t>(byte);
    text.push_back(lower_digits[value >> 4]);
    text.push_back(lower_digits[value & 0xf]);
  }
  return text;
}

std::string hex_decode(std::string_view text) {
  if (text.size() % 2 != 0) throw Error("Odd number of digits");
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // Separate statements fix the order, so that of two bad digits the left one is reported.
    const unsigned high = digit_at(text, i);
    const unsigned low = digit_at(text, i + 1);
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return bytes;
}

}  // namespace tessel::util
