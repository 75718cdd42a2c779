/*
 * Checks that a CompileError keeps its message unescaped, while its compact and its indented debug
 * text both show it quoted and escaped.
 */
#include "tessel/util/compile_error_debug.hpp"

#include <gtest/gtest.h>

namespace {

using tessel::CompileError;

TEST(CompileErrorDebug, QuotesTheTextInBothForms) {
  struct Case {
    std::string text;
    std::string compact;
    std::string pretty;
  } cases[] = {
      {"Node not found", R"(CompileError("Node not found"))", "CompileError(\n    \"Node not found\",\n)"},
      {"", R"(CompileError(""))", "CompileError(\n    \"\",\n)"},
      {"a\"b\nc", R"(CompileError("a\"b\nc"))", "CompileError(\n    \"a\\\"b\\nc\",\n)"},
      {"caf\xc3\xa9", "CompileError(\"caf\xc3\xa9\")", "CompileError(\n    \"caf\xc3\xa9\",\n)"},
  };
  for (const Case& c : cases) {
    const CompileError error(c.text);
    EXPECT_EQ(error.message(), c.text);
    EXPECT_EQ(tessel::util::debug_text(error), c.compact);
    EXPECT_EQ(tessel::util::pretty_debug_text(error), c.pretty);
  }
  // The name, parentheses and quotes take 12 + 2 + 2 = 16 bytes. The second text adds 7: three
  // letters, and two bytes each for the escaped quote and newline.
  EXPECT_EQ(tessel::util::debug_text(CompileError("")).size(), 16u);
  EXPECT_EQ(tessel::util::debug_text(CompileError("a\"b\nc")).size(), 23u);
}

}  // namespace
