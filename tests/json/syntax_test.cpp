// Failures of the JSON text itself, with the reader's texts and positions.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../support/json_cases.hpp"

namespace {

using tessel::testing::read_failure;
namespace json = tessel::json;

// Reads anything and keeps nothing: every value below it is skipped.
struct Nothing {};
// No field is declared here, so a key such as `x` matches nothing and its value goes through the
// skipping code instead of being parsed into something.
constexpr auto describe(json::Type<Nothing>) { return json::record("Nothing"); }

// `expected` is compared with what `read_failure` returns: the failure's text with its line and
// column, or "ok" when the read succeeds.
struct SyntaxCase {
  std::string text;
  std::string expected;
};

TEST(JsonSyntax, ParsedValuesFailWithTheReadersTextsAndPositions) {
  const SyntaxCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"\xff", "expected value at line 1 column 1"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 7"},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"\"\\n\xc3\"", "invalid unicode code point at line 1 column 5"},
      {"\"\xc3\\n\"", "invalid unicode code point at line 1 column 5"},
      {"\"\xc3\\u00a9\"", "invalid unicode code point at line 1 column 9"},
      {"\"\xc3\\x\"", "invalid escape at line 1 column 4"},
      {"\"\xc3\\n\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
      {"\"\xc3\\n", "EOF while parsing a string at line 1 column 4"},
      {"\"\xc3\xa9\\n\\u00e9\xe2\x82\xac\\\"\"", "ok"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.a", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-184467440737095516160", "ok"},
      {"1e-400", "ok"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"1\n2", "trailing characters at line 2 column 1"},
      {"\n\n  x", "expected value at line 3 column 3"},
      {" \t\r\n[1, {\"a\": [true, false, null, \"\\u00e9\\uD83D\\uDE00\"]}] \t\r\n", "ok"},
  };
  // `Content` takes objects, arrays and scalars alike, so a failure here comes from the text and
  // not from a mismatch of types.
  for (const SyntaxCase& c : cases) EXPECT_EQ(read_failure<json::Content>(c.text), c.expected) << c.text;
}

TEST(JsonSyntax, SkippedValuesAreCheckedWithoutBeingKept) {
  const SyntaxCase cases[] = {
      {R"({"x": [1, {"a": [true, null, "\ud800"]}], "y": 1e999})", "ok"},
      {R"({"x": [1,]})", "expected value at line 1 column 10"},
      {R"({"x": [1 2]})", "expected `,` or `]` at line 1 column 10"},
      {R"({"x": {"a" 1}})", "expected `:` at line 1 column 12"},
      {R"({"x": {1: 2}})", "key must be a string at line 1 column 8"},
      {R"({"x": -})", "invalid number at line 1 column 8"},
      {R"({"x": 1.})", "invalid number at line 1 column 9"},
      {R"({"x": "\q"})", "invalid escape at line 1 column 9"},
      {"{\"x\": \"a\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 8"},
      {R"({"x": [)", "EOF while parsing a list at line 1 column 7"},
      {R"({"x": [1)", "EOF while parsing a list at line 1 column 8"},
      {R"({"x": nul)", "EOF while parsing a value at line 1 column 9"},
  };
  for (const SyntaxCase& c : cases) EXPECT_EQ(read_failure<Nothing>(c.text), c.expected) << c.text;
}

// Gives balanced arrays, `nested(2)` being `[[]]`. The depth must be at least 1 for the result to
// be JSON, and a negative one would turn into a huge length.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonSyntax, NestingStopsAt128LevelsExceptInSkippedValues) {
  // The last depth that reads; one more level fails at the 128th opening bracket, before any
  // closing one is reached.
  EXPECT_EQ(read_failure<json::Content>(nested(127)), "ok");
  EXPECT_EQ(read_failure<json::Content>(nested(128)), "recursion limit exceeded at line 1 column 128");
  // The same text and column as for 128 balanced levels: the limit is reported on entering the
  // level, not after looking for the end of the text.
  EXPECT_EQ(read_failure<json::Content>(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
  // A skipped value is walked without recursion; its depth is not limited.
  EXPECT_EQ(read_failure<Nothing>("{\"x\":" + nested(100000) + "}"), "ok");
  // The five bytes `{"x":` and 100000 brackets come first, so the brace standing where a value
  // should be is byte 100006.
  EXPECT_EQ(read_failure<Nothing>("{\"x\":" + std::string(100000, '[') + "}"),
            "expected value at line 1 column 100006");
}

// Integers of every length up to 64 bits and beyond, read with sixteen bytes of text after their start and with
// fewer: the value std::from_chars finds, or the same failure at the same place.
TEST(JsonSyntax, IntegersReadAlikeWhereverTheTextEnds) {
  std::uint64_t state = 3;
  const auto next = [&state] {
    // A fixed start and unsigned arithmetic that wraps at 64 bits give the same digits in each
    // run. The shift drops the low bits, which repeat after short cycles in such a generator.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  for (std::size_t length = 1; length <= 21; ++length) {
    for (int i = 0; i < 40; ++i) {
      // The first digit is 1 to 9, because a leading zero would make a longer text an invalid
      // number instead of a large one.
      std::string digits(1, static_cast<char>('1' + next() % 9));
      while (digits.size() < length) digits.push_back(static_cast<char>('0' + next() % 10));
      // All nines is the largest value of its length. Nineteen of them fit 64 unsigned bits but
      // not signed ones, and twenty fit neither.
      if (i == 0) digits = std::string(length, '9');
      for (const std::string& text : {digits, "-" + digits}) {
        // Spaces after a document are allowed, so the padding changes how many bytes can be loaded
        // after the start but neither the value nor the failure.
        const std::string padded = text + std::string(16, ' ');
        std::uint64_t unsigned_value = 0;
        std::int64_t signed_value = 0;
        // For unsigned types `std::from_chars` takes no minus sign, so negative texts are left to
        // the signed check.
        const bool fits_unsigned =
            text[0] != '-' && std::from_chars(text.data(), text.data() + text.size(), unsigned_value).ec == std::errc{};
        const bool fits_signed =
            std::from_chars(text.data(), text.data() + text.size(), signed_value).ec == std::errc{};
        // Inside an array the number ends at a bracket instead of at a space or the end of the
        // text.
        for (const std::string& read : {text, padded, "[" + text + "]", "[" + text + "]" + std::string(16, ' ')}) {
          const bool array = read[0] == '[';
          if (fits_unsigned) {
            EXPECT_EQ(array ? json::read<std::vector<std::uint64_t>>(read).at(0) : json::read<std::uint64_t>(read),
                      unsigned_value)
                << read;
          }
          if (fits_signed) {
            EXPECT_EQ(array ? json::read<std::vector<std::int64_t>>(read).at(0) : json::read<std::int64_t>(read),
                      signed_value)
                << read;
          }
        }
        // These also cover the numbers that don't fit, which the loop above passes over: the end
        // of the text must not change the message or the column. The 32-bit type adds numbers that
        // fit 64 bits but not the target.
        EXPECT_EQ(read_failure<std::uint64_t>(text), read_failure<std::uint64_t>(padded)) << text;
        EXPECT_EQ(read_failure<std::int64_t>(text), read_failure<std::int64_t>(padded)) << text;
        EXPECT_EQ(read_failure<std::uint32_t>(text), read_failure<std::uint32_t>(padded)) << text;
      }
    }
  }
  // A fraction or an exponent makes a number floating point even when its value is whole, as in
  // 1E2. So does an integer past the 64-bit range: 18446744073709551616 is one above the largest
  // u64 and is reported as a double, at its last digit.
  const SyntaxCase cases[] = {
      {"0", "ok"},
      {"00", "invalid number at line 1 column 2"},
      {"012345678", "invalid number at line 1 column 2"},
      {"12345678.5", "invalid type: floating point `12345678.5`, expected u64 at line 1 column 10"},
      {"123456789012e3", "invalid type: floating point `123456789012000.0`, expected u64 at line 1 column 14"},
      {"1E2", "invalid type: floating point `100.0`, expected u64 at line 1 column 3"},
      {"123456789012345x", "trailing characters at line 1 column 16"},
      {"-5", "invalid value: integer `-5`, expected u64 at line 1 column 2"},
      {"18446744073709551615", "ok"},
      {"18446744073709551616",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20"},
  };
  for (const SyntaxCase& c : cases) {
    EXPECT_EQ(read_failure<std::uint64_t>(c.text), c.expected) << c.text;
    EXPECT_EQ(read_failure<std::uint64_t>(c.text + std::string(16, ' ')), c.expected) << c.text;
  }
}

// Decimals of up to 22 digits, the point anywhere, read as the nearest double (the value
// std::from_chars finds), with and without an exponent, and integers.
TEST(JsonSyntax, DecimalsReadAsTheNearestDouble) {
  std::uint64_t state = 7;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  for (int i = 0; i < 20000; ++i) {
    // Seventeen significant digits are enough to tell doubles apart, so the longer texts test the
    // rounding of digits beyond those.
    const std::size_t length = 1 + next() % 22;
    std::string digits;
    for (std::size_t d = 0; d < length; ++d) digits.push_back(static_cast<char>('0' + next() % 10));
    // JSON allows a leading zero only when it is the whole integer part. Replacing it keeps the
    // text valid wherever the point falls.
    if (length > 1 && digits[0] == '0') digits[0] = '1';
    const std::size_t point = 1 + next() % length;
    // A digit must stand on both sides of the point: "42" becomes "4.2" with the point at 1 and
    // "42.0" with it at 2.
    std::string text =
        (next() % 2 ? "-" : "") + digits.substr(0, point) + "." + (point == length ? "0" : digits.substr(point));
    if (i % 7 == 0) text = text.substr(0, text.find('.'));  // an integer read as a double
    // Odd rounds get a negative exponent and even ones a positive one. With at most 22 digits and
    // an exponent of at most 29, the value stays far below the largest double, so the reference
    // below cannot overflow.
    if (i % 5 == 0) text += (i % 2 ? "e-" : "E") + std::to_string(next() % 30);
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    // With fewer than sixteen bytes after the number and with more.
    for (const std::string& read : {text, text + std::string(16, ' ')}) {
      const double value = json::read<double>(read);
      // Comparing bytes tells -0.0 from 0.0, which `==` would take as equal, and allows no
      // difference in the last bit.
      ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << read;
    }
  }
  // Malformed numbers fail as any value does, followed by the text or not.
  for (const std::string text : {"01.5", "1.x", "1.", "-", "-x", "-01", "1e", "1.5e+", "1.2.3", "1.5 2", "0.5x"}) {
    // The sevens can complete a number that was cut short: "1." becomes a valid decimal and "1e"
    // gets an exponent that is out of range. Both readers must still agree.
    for (const std::string& read : {text, text + std::string(16, ' '), text + std::string(16, '7')}) {
      EXPECT_EQ(read_failure<double>(read), read_failure<json::Content>(read)) << read;
    }
  }
}

}  // namespace
