// The two forms of a read failure.

#include <gtest/gtest.h>

#include "tessel/json/error.hpp"
#include "tessel/json/json.hpp"

namespace {

namespace json = tessel::json;

TEST(JsonReadError, HasAShortAndALongForm) {
  struct Case {
    json::ReadError error;
    std::string short_form;
    std::string long_form;
  } cases[] = {
      {{"EOF while parsing a value", 1, 0},
       "EOF while parsing a value at line 1 column 0",
       R"(Error("EOF while parsing a value", line: 1, column: 0))"},
      {{"trailing characters", 3, 12},
       "trailing characters at line 3 column 12",
       R"(Error("trailing characters", line: 3, column: 12))"},
      {{"unknown variant `a\"b\n\\c`, expected `x`", 1, 9},
       "unknown variant `a\"b\n\\c`, expected `x` at line 1 column 9",
       R"(Error("unknown variant `a\"b\n\\c`, expected `x`", line: 1, column: 9))"},
      {{"invalid type: string \"caf\xc3\xa9\x01\", expected u32", 1, 4},
       "invalid type: string \"caf\xc3\xa9\x01\", expected u32 at line 1 column 4",
       "Error(\"invalid type: string \\\"caf\xc3\xa9\\u{1}\\\", expected u32\", line: 1, column: 4)"},
      // A failure found outside the text has no position.
      {{"invalid type: unit variant, expected newtype variant", 0, 0},
       "invalid type: unit variant, expected newtype variant",
       R"(Error("invalid type: unit variant, expected newtype variant", line: 0, column: 0))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.short_form);
    EXPECT_EQ(c.error.long_form(), c.long_form);
  }
}

TEST(JsonReadError, AnEmptyInputFailsAtLineOneColumnZero) {
  try {
    json::read<std::string>("");
    FAIL();
  } catch (const json::ReadError& error) {
    EXPECT_EQ(error.long_form(), R"(Error("EOF while parsing a value", line: 1, column: 0))");
    EXPECT_EQ(error.line(), 1u);
    EXPECT_EQ(error.column(), 0u);
  }
}

TEST(JsonReadError, TakesAContextPrefixAsACompileError) {
  try {
    tessel::with_context("Failed to decode compute: ", [] { return json::read<std::uint32_t>("-1"); });
    FAIL();
  } catch (const tessel::CompileError& error) {
    EXPECT_EQ(error.message(),
              "Failed to decode compute: invalid value: integer `-1`, expected u32 at line 1 column 2");
  }
}

}  // namespace
