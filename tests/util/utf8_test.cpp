#include "tessel/util/utf8.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using tessel::util::ascii;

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

}  // namespace
