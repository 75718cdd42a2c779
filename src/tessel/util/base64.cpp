/*
 * Converts between bytes and Base64 text, both ways through a 24-bit group that holds three bytes
 * or four 6-bit symbols. Encoding indexes the alphabet, and decoding uses the reverse table built
 * from it at compile time, so the two agree. Decoding reads symbols up to the first padding
 * character, checks that padding, then settles the symbols of an unfinished group.
 */
#include "tessel/util/base64.hpp"

#include "tessel/error.hpp"

#include <fmt/format.h>
#include <array>
#include <cstdint>

namespace tessel::util {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char padding = '=';
constexpr std::int8_t no_symbol = -1;

constexpr std::array<std::int8_t, 256> symbol_values = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(no_symbol);
  for (std::size_t i = 0; i < 64; ++i) values[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}();

Error invalid_byte(std::uint8_t value, std::size_t offset) {
  return Error(fmt::format("Invalid byte {}, offset {}.", value, offset));
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  const auto byte = [&](std::size_t i) -> std::uint32_t { return static_cast<std::uint8_t>(bytes[i]); };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) text.push_back(alphabet[(group >> shift) & 0x3f]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes count as zero bits: the single byte 0x4d makes the group 0x4d0000, whose first
    // symbols are 19 and 16, hence "TQ==".
    const std::uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    text.push_back(alphabet[group >> 18]);
    text.push_back(alphabet[(group >> 12) & 0x3f]);
    text.push_back(rest == 2 ? alphabet[(group >> 6) & 0x3f] : padding);
    text.push_back(padding);
  }
  return text;
}

std::string base64_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t group = 0;
  std::size_t symbols = 0;
  for (; symbols < text.size() && text[symbols] != padding; ++symbols) {
    const auto value = static_cast<std::uint8_t>(text[symbols]);
    const std::int8_t bits = symbol_values[value];
    if (bits == no_symbol) throw invalid_byte(value, symbols);
    group = group << 6 | static_cast<std::uint32_t>(bits);
    if (symbols % 4 == 3) {
      bytes.push_back(static_cast<char>(group >> 16));
      bytes.push_back(static_cast<char>(group >> 8));
      bytes.push_back(static_cast<char>(group));
      group = 0;
    }
  }
  // Padding runs to the end and fills only the third and fourth places of a group.
  for (std::size_t i = symbols; i < text.size(); ++i) {
    if (text[i] != padding) throw invalid_byte(padding, symbols);
    // Also rejects padding beyond a full group: in "TQ===" the last "=" has offset 4, the first
    // place of a new group.
    if (i % 4 < 2) throw invalid_byte(padding, i);
  }
  switch (symbols % 4) {
    case 1:
      throw Error("Encoded text cannot have a 6-bit remainder.");
    case 2:
      // Two symbols carry 12 bits, four more than a byte, and those must be zero: "TQ" gives 0x4d0
      // and the byte 0x4d, while "TR" gives 0x4d1 and throws.
      if (group & 0xf)
        throw Error(fmt::format("Invalid last symbol {}, offset {}.", static_cast<std::uint8_t>(text[symbols - 1]),
                                symbols - 1));
      bytes.push_back(static_cast<char>(group >> 4));
      break;
    case 3:
      if (group & 0x3)
        throw Error(fmt::format("Invalid last symbol {}, offset {}.", static_cast<std::uint8_t>(text[symbols - 1]),
                                symbols - 1));
      bytes.push_back(static_cast<char>(group >> 10));
      bytes.push_back(static_cast<char>(group >> 2));
      break;
    default:
      break;
  }
  return bytes;
}

}  // namespace tessel::util
