// The compact writer: string escapes, numbers, and the layout of floats.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/json/json.hpp"

namespace {

namespace json = tessel::json;

// A value whose writing writes another document on the same thread, into a string of its own.
struct Quoted {
  std::vector<std::string> items;
};

}  // namespace

template <>
struct tessel::json::Codec<Quoted> {
  static void write(Writer& writer, const Quoted& value) { writer.string(tessel::json::write(value.items)); }
};

namespace {

TEST(JsonWriter, EscapesOnlyWhatJsonRequires) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x01\x00\x1f", 3), R"("\u0001\u0000\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json::write(c.text), c.expected) << c.text;
}

// Strings are copied a block at a time: an escape anywhere in a string of any length, one
// or two escapes in a row, leave every other byte where it was.
TEST(JsonWriter, EscapesAtEveryPlaceOfLongerStrings) {
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKL";
  for (std::size_t size = 1; size <= plain.size(); ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (const std::string& escaped : {std::string("\n"), std::string("\x01\""), std::string(1, '\0')}) {
        std::string text = plain.substr(0, size);
        text.replace(at, 1, escaped);
        std::string expected = "\"";
        for (const char c : text) {
          if (c == '\n') {
            expected += "\\n";
          } else if (c == '"') {
            expected += "\\\"";
          } else if (c == '\x01') {
            expected += "\\u0001";
          } else if (c == '\0') {
            expected += "\\u0000";
          } else {
            expected += c;
          }
        }
        ASSERT_EQ(json::write(text), expected + "\"") << size << " " << at;
      }
    }
  }
}

// A string cut short keeps its old bytes in the room after its text, inside the object or on
// the heap: only its text is written, and what follows it in the document stays whole.
TEST(JsonWriter, WritesAStringsTextAndNotTheRoomAfterIt) {
  for (const std::size_t room : {std::size_t{15}, std::size_t{40}}) {
    std::vector<std::string> strings;
    std::string expected = "[";
    for (std::size_t size = 0; size <= 16; ++size) {
      std::string text(room, '"');
      std::fill_n(text.begin(), std::min(size, room), 'a');
      text.resize(size, 'a');
      ASSERT_EQ(json::write(text), "\"" + std::string(size, 'a') + "\"") << room << " " << size;
      strings.push_back(text);
      expected += (size == 0 ? "\"" : ",\"") + std::string(size, 'a') + "\"";
    }
    EXPECT_EQ(json::write(strings), expected + "]") << room;
  }
}

TEST(JsonWriter, WritesFloatsInTheirShortestExactText) {
  struct Case {
    double value;
    std::string expected;
  } cases[] = {
      {1.0, "1.0"},           {0.1, "0.1"},
      {-2.5, "-2.5"},         {0.0, "0.0"},
      {-0.0, "-0.0"},         {123.456, "123.456"},
      {1e-7, "1e-7"},         {0.00001, "0.00001"},
      {1.5e-5, "0.000015"},   {1e20, "1e20"},
      {1e16, "1e16"},         {1e15, "1000000000000000.0"},
      {1.25e16, "1.25e16"},   {12345678901234567e1, "1.2345678901234566e17"},
      {5e-324, "5e-324"},     {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(json::write(c.value), c.expected) << c.expected;
}

// The significant digits of a decimal text and the power of ten of its first digit: "0.0120" and "1.2e-2" give
// ("12", -2).
std::pair<std::string, int> significant_digits(std::string_view text) {
  if (text.front() == '-') text.remove_prefix(1);
  const std::size_t e = text.find_first_of("eE");
  int exponent = e == std::string_view::npos ? 0 : std::stoi(std::string(text.substr(e + 1)));
  const std::string_view mantissa = text.substr(0, e);
  std::string digits;
  int before_point = 0;
  bool point = false;
  for (const char c : mantissa) {
    if (c == '.') {
      point = true;
    } else {
      digits.push_back(c);
      if (!point) ++before_point;
    }
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {"0", 0};
  exponent += before_point - 1 - static_cast<int>(first);
  digits = digits.substr(first, digits.find_last_not_of('0') + 1 - first);
  return {digits, exponent};
}

// The digits written are those of the shortest text std::to_chars finds: for decimals of one to seventeen digits at
// every scale the writer writes plainly and beyond, for the doubles next to them (which take more digits), and for
// values that are no short decimal.
TEST(JsonWriter, FloatDigitsAreTheShortestThatReadBack) {
  std::uint64_t state = 7;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 11;
  };
  // Next to the limits of the fifteen-digit path, and decimals that take every digit it allows.
  std::vector<double> values = {1e-8, 9.999999999999999e-9, 1.0000000000000002e-8, 999999999999999.9};
  values.insert(values.end(), {999999999999999.5, 123456789012345.6, 12345678901234.56, 0.000123456789012345});
  for (int digits = 1; digits <= 17; ++digits) {
    for (int scale = -25; scale <= 20; ++scale) {
      for (int i = 0; i < 20; ++i) {
        const auto m = static_cast<double>(next() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
        const double value = m * std::pow(10.0, scale - digits);
        values.insert(values.end(), {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300)});
      }
    }
  }
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<double>(next()) / static_cast<double>(next() | 1));
  for (const double value : values) {
    if (value == 0) continue;
    char shortest[40];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
    const std::string text = json::write(value);
    ASSERT_EQ(significant_digits(text), significant_digits({shortest, static_cast<std::size_t>(end - shortest)}))
        << text;
  }
}

TEST(JsonWriter, WritesIntegersAsDecimalDigits) {
  EXPECT_EQ(json::write(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(json::write(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(json::write(std::int8_t{-7}), "-7");
  EXPECT_EQ(json::write(true), "true");
  // Every count of digits, each digit at every place, and the values next to the powers of ten, as std::to_chars
  // writes them, signed and unsigned, alone and followed by more text.
  std::vector<std::uint64_t> values;
  for (std::uint64_t v = 0; v < 200000; ++v) values.push_back(v);
  std::uint64_t state = 11;
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    values.push_back(state >> (state % 64));
  }
  for (std::uint64_t power = 10; power < 10'000'000'000'000'000'000ULL; power *= 10) {
    for (const std::uint64_t v : {power - 1, power, power + 1, 9 * power, 9 * power + power - 1}) values.push_back(v);
  }
  for (const std::uint64_t v : values) {
    char expected[24];
    const auto end = std::to_chars(expected, expected + sizeof expected, v).ptr;
    ASSERT_EQ(json::write(std::vector<std::uint64_t>{v, v}),
              "[" + std::string(expected, end) + "," + std::string(expected, end) + "]");
    const auto negative = static_cast<std::int64_t>(0 - v);
    const auto negative_end = std::to_chars(expected, expected + sizeof expected, negative).ptr;
    ASSERT_EQ(json::write(negative), std::string(expected, negative_end));
  }
}

TEST(JsonWriter, FloatsReadBackExactly) {
  std::uint64_t bits = 0x9e3779b97f4a7c15ULL;
  for (int i = 0; i < 20000; ++i) {
    bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = json::write(value);
    const double back = json::read<double>(text);
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
  }
}

TEST(JsonWriter, AppendsToTheStringItIsGiven) {
  std::string out = "[1,";
  json::write_to(out, std::vector<int>{2, 3});
  EXPECT_EQ(out, "[1,[2,3]");

  // A writer started inside another keeps both texts apart.
  EXPECT_EQ(json::write(std::vector<Quoted>{{{"a", "b"}}, {{}}}), R"(["[\"a\",\"b\"]","[]"])");

  // Documents larger than any before, then smaller ones, come out whole, and none keeps room
  // for much more than itself (the room of the large one before it included).
  for (const std::size_t size : {std::size_t{100}, std::size_t{1} << 20, std::size_t{3}, std::size_t{1} << 20}) {
    const std::vector<std::string> strings(size, "x\n");
    const std::string text = json::write(strings);
    ASSERT_EQ(text.size(), 1 + 6 * size);
    EXPECT_EQ(json::read<std::vector<std::string>>(text), strings);
    EXPECT_LE(text.capacity(), 8 * text.size() + 64) << size;
  }
}

// The size a caller expects changes only the room a text starts with: too small, about right or far too large, the
// text is the same, and it keeps little room beyond itself.
TEST(JsonWriter, WritesTheSameTextWhateverSizeItIsToldToExpect) {
  const std::vector<std::string> strings(1000, "x\n");
  const std::string expected = json::write(strings);
  for (const std::size_t size : {std::size_t{0}, std::size_t{10}, expected.size() - 1, expected.size(),
                                 expected.size() + 1, std::size_t{1} << 24}) {
    const std::string text = json::write(strings, size);
    EXPECT_EQ(text, expected) << size;
    EXPECT_LE(text.capacity(), 8 * text.size() + 64) << size;
  }
}

}  // namespace
