#include "tessel/util/bounded_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tessel::util;

TEST(BoundedText, CutsAfterTheLimitOnACharacterBoundaryAndCountsTheRest) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string head;
    std::size_t more;
  };
  const Case cases[] = {
      {"", 4, "", 0},
      {"abcd", 4, "abcd", 0},
      {"abcde", 4, "abcd", 1},
      {"abc\xc3\xa9", 4, "abc", 2},            // the limit falls inside a two-byte character
      {"ab\xe2\x82\xac", 4, "ab", 3},          // inside a three-byte character
      {"a\xf0\x9f\x98\x80x", 4, "a", 5},       // inside a four-byte character
      {"abc\xc3\xa9z", 5, "abc\xc3\xa9", 1},   // right after a character
      {"\x80\x80\x80\x80\x80\x80", 4, "", 6},  // continuation bytes only: backs up three at most
  };
  for (const Case& c : cases) {
    const CutText cut = cut_text(c.text, c.limit);
    EXPECT_EQ(cut.head, c.head) << c.text;
    EXPECT_EQ(cut.more, c.more) << c.text;
  }
  EXPECT_EQ(more_marker(cut_text("abcdef", 4)), "... (2 bytes more)");
  EXPECT_EQ(more_marker(cut_text("abcd", 4)), "");
}

TEST(BoundedText, QuotesTheFirstMebibyteOfAValue) {
  const std::string small = "a\"b\n";
  EXPECT_EQ(bounded(small), small);
  EXPECT_EQ(bounded_debug_quoted(small), "\"a\\\"b\\n\"");
  const std::string huge = std::string(quoted_text_limit, 'x') + std::string(1000, 'y');
  EXPECT_EQ(bounded(huge), std::string(quoted_text_limit, 'x') + "... (1000 bytes more)");
  EXPECT_EQ(bounded_debug_quoted(huge), "\"" + std::string(quoted_text_limit, 'x') + "\"... (1000 bytes more)");
}

}  // namespace
