/*
 * Checks hex in both directions: encoding writes lower case, decoding takes either case or a mix,
 * and bad text throws an Error whose exact message is compared.
 */
#include "tessel/util/hex.hpp"

#include "tessel/error.hpp"

#include <gtest/gtest.h>

namespace {

using tessel::util::hex_decode;
using tessel::util::hex_encode;

TEST(Hex, EncodesLowerCaseAndDecodesEitherCase) {
  // The explicit length keeps the leading zero byte, at which a plain literal would end.
  const std::string bytes("\x00\x01\x7f\x80\xab\xff", 6);
  EXPECT_EQ(hex_encode(bytes), "00017f80abff");
  EXPECT_EQ(hex_decode("00017f80abff"), bytes);
  EXPECT_EQ(hex_decode("00017F80ABFF"), bytes);
  EXPECT_EQ(hex_decode("00017f80AbfF"), bytes);
  EXPECT_EQ(hex_encode(""), "");
  EXPECT_EQ(hex_decode(""), "");
}

TEST(Hex, RoundTripsEveryByte) {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  EXPECT_EQ(hex_decode(hex_encode(bytes)), bytes);
}

// Positions count bytes from 0, and the first bad one is reported: "00zg" fails at 2. The texts
// with a multi-byte character or a stray byte end in \x30, the digit 0, which makes their length
// even so that the character check is reached. There the byte c3 is shown as U+00C3, itself c3 83
// in UTF-8, while 85 is a control character and appears escaped.
TEST(Hex, ErrorTexts) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"a", "Odd number of digits"},
      {"abc", "Odd number of digits"},
      {"xyz", "Odd number of digits"},  // the length is checked before any character
      {"zz", "Invalid character 'z' at position 0"},
      {"0g", "Invalid character 'g' at position 1"},
      {"00zg", "Invalid character 'z' at position 2"},
      {"0 ", "Invalid character ' ' at position 1"},
      {"0'", "Invalid character '\\'' at position 1"},
      {"0\\", "Invalid character '\\\\' at position 1"},
      {"0\"", "Invalid character '\"' at position 1"},
      {"0\n", "Invalid character '\\n' at position 1"},
      {std::string("0\0", 2), "Invalid character '\\0' at position 1"},
      {"0\x7f", "Invalid character '\\u{7f}' at position 1"},
      // A byte of a multi-byte character is shown as the character of that code.
      {"0\xc3\xa9\x30", "Invalid character '\xc3\x83' at position 1"},
      {"00\x85\x30", "Invalid character '\\u{85}' at position 2"},
  };
  for (const auto& c : cases) {
    try {
      hex_decode(c.text);
      // Reached only when nothing was thrown; the failure is recorded and the loop goes on to the
      // next case.
      ADD_FAILURE() << "decoded " << c.text;
    } catch (const tessel::Error& error) {
      EXPECT_EQ(error.message(), c.expected) << c.text;
    }
  }
}

}  // namespace
