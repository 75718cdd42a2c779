#include "tessel/util/bounded_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tessel::util;

struct CutCase {
  std::string text;
  std::size_t limit;
  std::string head;
  std::size_t more;
};

void expect_cuts(const std::vector<CutCase>& cases, CutText (*cut_of)(std::string_view, std::size_t)) {
  for (const CutCase& c : cases) {
    const CutText cut = cut_of(c.text, c.limit);
    EXPECT_EQ(cut.head, c.head) << c.text;
    EXPECT_EQ(cut.more, c.more) << c.text;
  }
}

TEST(BoundedText, CutsAfterTheLimitOnACharacterBoundaryAndCountsTheRest) {
  expect_cuts(
      {
          {"", 4, "", 0},
          {"abcd", 4, "abcd", 0},
          {"abcde", 4, "abcd", 1},
          {"abc\xc3\xa9", 4, "abc", 2},            // the limit falls inside a two-byte character
          {"ab\xe2\x82\xac", 4, "ab", 3},          // inside a three-byte character
          {"a\xf0\x9f\x98\x80x", 4, "a", 5},       // inside a four-byte character
          {"abc\xc3\xa9z", 5, "abc\xc3\xa9", 1},   // right after a character
          {"\x80\x80\x80\x80\x80\x80", 4, "", 6},  // continuation bytes only: backs up three at most
      },
      cut_text);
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

TEST(BoundedText, CutsAValueWhereItsEscapedFormReachesTheLimit) {
  const std::size_t count = 2'000'000;
  const std::string controls(count, '\x01');  // each escapes to the five bytes \u{1}
  const std::size_t kept = quoted_text_limit / 5;
  std::string escaped;
  for (std::size_t i = 0; i < kept; ++i) escaped += "\\u{1}";
  EXPECT_EQ(bounded_debug_quoted(controls), "\"" + escaped + "\"... (" + std::to_string(count - kept) + " bytes more)");
  // A value quoted as it is is cut at the same place, so that quoting it later stays within the limit too.
  const CutText cut = cut_escaped(controls);
  EXPECT_EQ(cut.head.size(), kept);
  EXPECT_EQ(cut.more, count - kept);
  EXPECT_EQ(bounded(controls), std::string(kept, '\x01') + more_marker(cut));
  // A character whose escape would pass the limit is left out whole.
  expect_cuts(
      {
          {"ab\n", 3, "ab", 1},  // \n takes two bytes
          {"ab\n", 4, "ab\n", 0},
          {"e\xcc\x81x", 6, "e", 3},  // the combining mark escapes to \u{301}
          {"e\xcc\x81x", 8, "e\xcc\x81", 1},
          {"\xf0\x9f\x98\x80!", 4, "\xf0\x9f\x98\x80", 1},  // printable: stands as its four bytes
      },
      cut_escaped);
}

// A text too long to be written whole for its error is cut from its first bytes and its length as it is whole.
TEST(BoundedText, TheHeadOfALongTextCutsAsTheWholeText) {
  const std::size_t limit = quoted_text_limit;
  const std::string texts[] = {
      std::string(limit + 100, 'a'),
      std::string(limit - 1, 'a') + "\xc3\xa9\xc3\xa9",                  // a character over the limit
      std::string(limit - 2, 'a') + "\xf0\x9f\x98\x80\xf0\x9f\x98\x80",  // and one that ends past it
      std::string(limit - 3, 'a') + std::string(50, '\x01'),             // an escape over the limit
      std::string(limit, '"'),                                           // each escapes to two bytes
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(bounded(std::string_view(text).substr(0, quoted_text_reach), text.size()), bounded(text));
  }
}

}  // namespace
