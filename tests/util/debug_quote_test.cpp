#include "tessel/util/debug_quote.hpp"

#include <gtest/gtest.h>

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
