/*
 * Checks base64 in both directions: encoding writes padding, decoding also takes text without it,
 * and malformed text throws an Error whose exact message is compared.
 */
#include "tessel/util/base64.hpp"

#include "tessel/error.hpp"

#include <gtest/gtest.h>

namespace {

using tessel::util::base64_decode;
using tessel::util::base64_encode;

// The bytes fb ff bf split into the 6-bit values 62, 63, 62, 63 and so reach the alphabet's last
// two symbols. The zero bytes need an explicit length, since a literal would end at the first.
TEST(Base64, EncodesWithPadding) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/"},
      {std::string("\x00\x00", 2), "AAA="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(c.bytes), c.text) << c.text;
    EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
  }
}

TEST(Base64, PaddingMayBeLeftOutInFullOrInPart) {
  EXPECT_EQ(base64_decode("Zg"), "f");
  EXPECT_EQ(base64_decode("Zg="), "f");
  EXPECT_EQ(base64_decode("Zm8"), "fo");
  EXPECT_EQ(base64_decode("Zm9vYg"), "foob");
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
  std::string bytes;
  for (int value = 0; value < 256; ++value) {
    // 7 is odd, so the 256 products modulo 256 give each byte value once (37 * 7 = 259 becomes 3),
    // while the growing length passes through every remainder modulo 3.
    bytes.push_back(static_cast<char>(value * 7));
    ASSERT_EQ(base64_decode(base64_encode(bytes)), bytes) << bytes.size();
  }
}

// In "Zh==" the symbol h stands for 33, binary 100001. One byte takes only its top two bits, so
// the low four must be zero, as they are in g (32); the 1 left there is the error.
TEST(Base64, ErrorTexts) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"!", "Invalid byte 33, offset 0."},
      {"Zm9v!A==", "Invalid byte 33, offset 4."},
      {"Zm 9v", "Invalid byte 32, offset 2."},
      {"Zm9v\n", "Invalid byte 10, offset 4."},
      {"Zm-_", "Invalid byte 45, offset 2."},  // the URL-safe alphabet is not accepted
      {"Zm9\xc3\xa9", "Invalid byte 195, offset 3."},
      // Misplaced padding.
      {"=", "Invalid byte 61, offset 0."},
      {"Z===", "Invalid byte 61, offset 1."},
      {"Zm9v=", "Invalid byte 61, offset 4."},
      {"Zm===", "Invalid byte 61, offset 4."},
      {"Zm9==", "Invalid byte 61, offset 4."},
      {"Zm=v", "Invalid byte 61, offset 2."},
      {"Zm=!", "Invalid byte 61, offset 2."},
      {"Zm==Zm9v", "Invalid byte 61, offset 2."},
      // A single symbol over.
      {"Z", "Encoded text cannot have a 6-bit remainder."},
      {"Zm9vY", "Encoded text cannot have a 6-bit remainder."},
      // Bits that no byte holds.
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zh", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zm9vZm/", "Invalid last symbol 47, offset 6."},
  };
  for (const auto& c : cases) {
    try {
      base64_decode(c.text);
      // Without this, a text that decodes would pass unnoticed. It does not end the test, so the
      // later cases still run.
      ADD_FAILURE() << "decoded " << c.text;
    } catch (const tessel::Error& error) {
      EXPECT_EQ(error.message(), c.expected) << c.text;
    }
  }
}

}  // namespace
