#include "tessel/util/debug_quote.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DebugQuoted, EscapesAsTheDebugTextDoes) {
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {"", R"("")"},
      {"Node not found", R"("Node not found")"},
      {"a\"b\nc", R"("a\"b\nc")"},
      {"tab\there\r\\", R"("tab\there\r\\")"},
      {std::string("nul\0end", 7), R"("nul\0end")"},
      {"it's", R"("it's")"},
      {"\x01\x7f", R"("\u{1}\u{7f}")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"e\xcc\x81", R"("e\u{301}")"},
      {"\xe2\x80\x8b", R"("\u{200b}")"},
      {"\xff", R"("\u{fffd}")"},
      {"\xc0\x80\xc1\x9c\xc0\x81\xc1\x81", "\"\\0\\\\\\u{1}\xc1\x81\""},  // overlong forms escape as their characters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tessel::util::debug_quoted(c.input), c.expected) << c.input;
    EXPECT_EQ(tessel::util::debug_quoted_size(c.input), c.expected.size()) << c.input;
  }
}

// Plain text is scanned in blocks: a character to escape is found at every place of texts of every length around
// the block sizes (or none in a plain text), one at the end of a text only the last, overlapping, block reaches.
TEST(DebugQuoted, FindsTheCharacterToEscapeWhereverItIs) {
  struct Escape {
    std::string input;
    std::string escaped;
  } escapes[] = {
      {"", ""},
      {"\n", R"(\n)"},
      {"\"", R"(\")"},
      {"\\", R"(\\)"},
      {"\x7f", R"(\u{7f})"},
      {"\x01", R"(\u{1})"},
      {"\xc3\xa9", "\xc3\xa9"},
      {"\xe2\x80\x8b", R"(\u{200b})"},           // a character of three bytes that is escaped
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // four bytes that stand as they are
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},          // U+FFFD itself stands as it is
      {"\xe2\x80", R"(\u{fffd}\u{fffd})"},       // a character cut short: each byte is invalid
  };
  for (const Escape& escape : escapes) {
    for (std::size_t size = 0; size <= 40; ++size) {
      for (std::size_t at = 0; at <= size; ++at) {
        const std::string input = std::string(at, 'a') + escape.input + std::string(size - at, 'b');
        const std::string expected = "\"" + std::string(at, 'a') + escape.escaped + std::string(size - at, 'b') + "\"";
        ASSERT_EQ(tessel::util::debug_quoted(input), expected) << size << " " << at;
        ASSERT_EQ(tessel::util::debug_quoted_size(input), expected.size()) << size << " " << at;
      }
    }
  }
}

// The size is counted a block at a time, from the bytes' forms where a block is ASCII and past the plain runs between
// the other characters: texts dense with escapes or with plain runs between them, of every length around the block
// size, with a character of several bytes that may span two blocks.
TEST(DebugQuoted, CountsTextsDenseWithEscapesAsTheyAreWritten) {
  const std::string units[] = {"\x01",     "\x1f\t\"\\",    std::string("a\x00\x7f", 3),
                               "\xcc\x81", "x\xe2\x80\x8b", "\xc3\xa9\x02",
                               "\x80\xff", "plain text\n",  "r\xc3\xa9gion \"x\" \xe2\x80\x8b"};
  for (const std::string& unit : units) {
    std::string input;
    for (std::size_t repeats = 0; repeats <= 40; ++repeats, input += unit) {
      ASSERT_EQ(tessel::util::debug_quoted_size(input), tessel::util::debug_quoted(input).size()) << input;
    }
  }
}

// A prefix of the quoted form is its first bytes, wherever they end (inside an escape or a character of several
// bytes), and the count of what is left out is that of the whole form.
TEST(DebugQuoted, APrefixIsTheQuotedFormCutAtAnyByte) {
  const std::string inputs[] = {"", "plain", "a\x01b\n\"\\", "e\xcc\x81\xc3\xa9\xf0\x9f\x98\x80\xff",
                                std::string(40, '\x01') + "z"};
  for (const std::string& input : inputs) {
    const std::string whole = tessel::util::debug_quoted(input);
    for (std::size_t count = 0; count <= whole.size() + 2; ++count) {
      std::string out = "before";
      const std::size_t left_out = tessel::util::append_debug_quoted_prefix(out, input, count);
      const std::string kept = whole.substr(0, count);
      ASSERT_EQ(out, "before" + kept) << input << " " << count;
      ASSERT_EQ(left_out, whole.size() - kept.size()) << input << " " << count;
    }
  }
}

TEST(DebugQuotedChar, WritesACharacterLiteral) {
  struct Case {
    char32_t c;
    std::string expected;
  } cases[] = {
      {U'z', "'z'"},      {U'\'', R"('\'')"},    {U'"', R"('"')"},     {U'\\', R"('\\')"},      {U'\n', R"('\n')"},
      {U'\0', R"('\0')"}, {0x7f, R"('\u{7f}')"}, {0xc3, "'\xc3\x83'"}, {0x301, R"('\u{301}')"},
  };
  for (const auto& c : cases) EXPECT_EQ(tessel::util::debug_quoted_char(c.c), c.expected) << c.expected;
}

}  // namespace
