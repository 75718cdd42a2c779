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
  } escapes[] = {{"", ""},        {"\n", R"(\n)"},       {"\"", R"(\")"},
                 {"\\", R"(\\)"}, {"\x7f", R"(\u{7f})"}, {"\xc3\xa9", "\xc3\xa9"}};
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
