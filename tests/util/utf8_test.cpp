#include "tessel/util/utf8.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using tessel::util::ascii;
using tessel::util::valid_utf8;

// The ASCII check reads in blocks of 16, 8 and 4 bytes with an overlapping last block: a byte above 0x7f is found
// at every place of every length around those widths.
TEST(Utf8, AsciiFindsAHighByteAtEveryPlace) {
  for (std::size_t size = 0; size <= 40; ++size) {
    const std::string plain(size, '\x7f');
    EXPECT_TRUE(ascii(plain)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string text = plain;
      text[at] = '\x80';
      EXPECT_FALSE(ascii(text)) << size << " " << at;
    }
  }
  // Only the bytes of the view are read.
  const std::string around =
      "\xff"
      "abcdefghijklmnopqrst"
      "\xff";
  EXPECT_TRUE(ascii(std::string_view(around).substr(1, 20)));
  EXPECT_TRUE(ascii(std::string_view(around).substr(1, 11)));
  EXPECT_TRUE(ascii(std::string_view(around).substr(1, 3)));
}

// The check skips ASCII in blocks of 16 and 8 bytes: a sequence, well-formed or not, is judged the same at every
// place of ASCII texts of every length around those widths, a truncated one at the very end included.
TEST(Utf8, ValidUtf8JudgesASequenceAtEveryPlace) {
  const struct {
    const char* sequence;
    bool valid;
  } cases[] = {
      {"\xc3\xa9", true},  {"\xe2\x82\xac", true},  {"\xf0\x9f\x98\x80", true},  {"\xc3", false},     {"\xc3(", false},
      {"\xc0\xaf", false}, {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false}, {"\xe2\x82", false}, {"\x80", false},
  };
  for (const auto& c : cases) {
    for (std::size_t size = 0; size <= 40; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        const std::string text = std::string(at, 'a') + c.sequence + std::string(size - at, 'b');
        EXPECT_EQ(valid_utf8(text), c.valid) << c.sequence << " " << size << " " << at;
      }
    }
  }
}

}  // namespace
