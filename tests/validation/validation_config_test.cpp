// The validation configuration document: its exact written bytes and what the rule
// readers accept and refuse.

#include "tessel/validation/validation_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "../support/json_cases.hpp"
#include "tessel/json/json.hpp"
#include "tessel/validation/node_builders.hpp"

namespace {

using tessel::feature::FormatType;
using tessel::feature::HashingAlgorithm;
using tessel::testing::read_failure;
using tessel::testing::round_trip;
using namespace tessel::validation;
namespace json = tessel::json;

// Checks the configuration document in both directions. For writing, payloads are wrapped in a
// ValidationConfig here, turned into JSON and compared byte for byte, with range_text narrowing
// this to the bounds of a single column. For reading, JSON texts go straight to the column and
// table rule readers, which must give an equal rule or fail with an exact message and position.
// The last test joins the two by writing back what was read.
std::string document(ValidationConfigV0 payload) { return validation_config_to_json_vec(ValidationConfig(payload)); }

// The column has no name and no hash, so both keys are left out and the text around the range is
// the same for any bounds.
std::string range_text(NumericRangeRule range) {
  return document({.columns = {{.format_type = FormatType::Float, .allow_null = false, .in_range = range}}});
}

TEST(ValidationConfigWrite, DocumentsAreCompactWithTheirOmissionRules) {
  struct Case {
    const char* name;
    ValidationConfigV0 payload;
    const char* expected;
  };
  // Unset optional members are left out, with one exception: a range writes all four bounds, the
  // unset ones as null. A member that is set but empty stays, so an empty table rule gives
  // `"table":{}` and a key without columns gives `{"columns":[]}`. The row maximum
  // 18446744073709551615 is the largest 64-bit unsigned value; a double could not hold it exactly.
  // In the escaped name, the quote, newline, control byte and backslash are escaped, while the
  // slash and the two UTF-8 bytes of the accented letter pass through unchanged.
  const Case cases[] = {
      {"two unique text columns with a row minimum",
       {.columns = {{.name = "id", .format_type = FormatType::String, .allow_null = false},
                    {.name = "value", .format_type = FormatType::String, .allow_null = true}},
        .table = TableValidationV0{.uniqueness = UniquenessValidationRule{.unique_keys = {{.columns = {0, 1}}}},
                                   .num_rows = NumRowsValidationRule{.at_least = 1}}},
       R"({"version":"v0","config":{"columns":[{"name":"id","formatType":"STRING","allowNull":false},)"
       R"({"name":"value","formatType":"STRING","allowNull":true}],"table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]},)"
       R"("numRows":{"atLeast":1}}}})"},
      {"nothing", {}, R"({"version":"v0","config":{"columns":[]}})"},
      {"empty table rule and empty row rule",
       {.table = TableValidationV0{}},
       R"({"version":"v0","config":{"columns":[],"table":{}}})"},
      {"row rule without counts",
       {.table = TableValidationV0{.allow_empty = false, .num_rows = NumRowsValidationRule{}}},
       R"({"version":"v0","config":{"columns":[],"table":{"allowEmpty":false,"numRows":{}}}})"},
      {"all table parts, empty key lists kept",
       {.table = TableValidationV0{.allow_empty = true,
                                   .uniqueness = UniquenessValidationRule{.unique_keys = {{}}},
                                   .num_rows = NumRowsValidationRule{.at_least = 5, .at_most = 18446744073709551615u}}},
       R"({"version":"v0","config":{"columns":[],"table":{"allowEmpty":true,"uniqueness":{"uniqueKeys":[{"columns":[]}]},)"
       R"("numRows":{"atLeast":5,"atMost":18446744073709551615}}}})"},
      {"required column fields only",
       {.columns = {{.format_type = FormatType::Email, .allow_null = true}}},
       R"({"version":"v0","config":{"columns":[{"formatType":"EMAIL","allowNull":true}]}})"},
      {"every column field",
       {.columns = {{.name = "h",
                     .format_type = FormatType::PhoneNumberE164,
                     .allow_null = false,
                     .hash_with = HashingAlgorithm::Sha256Hex,
                     .in_range = NumericRangeRule{.less_than_equals = 2.5}}}},
       R"({"version":"v0","config":{"columns":[{"name":"h","formatType":"PHONE_NUMBER_E164","allowNull":false,)"
       R"("hashWith":"SHA256_HEX","inRange":{"greaterThanEquals":null,"greaterThan":null,"lessThan":null,"lessThanEquals":2.5}}]}})"},
      {"escaped name",
       {.columns = {{.name = "a\"b\n\x01\xc3\xa9/\\", .format_type = FormatType::DateIso8601, .allow_null = false}}},
       "{\"version\":\"v0\",\"config\":{\"columns\":[{\"name\":\"a\\\"b\\n\\u0001\xc3\xa9/"
       "\\\\\",\"formatType\":\"DATE_ISO8601\","
       "\"allowNull\":false}]}}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(document(c.payload), c.expected) << c.name;
    // The configuration node writes the same text where no column is hashed.
    const auto hashed = [](const ColumnValidationV0& column) { return column.hash_with.has_value(); };
    // Only the "every column field" case sets a hash, so only that one is skipped. Cases without
    // columns are compared too, since none_of is true for an empty list.
    if (std::ranges::none_of(c.payload.columns, hashed)) {
      EXPECT_EQ(validation_config_document(c.payload), c.expected) << c.name;
    }
  }
}

TEST(ValidationConfigWrite, BoundsUseTheShortestFloatLayoutAndNullForNonFinite) {
  const std::string prefix =
      R"({"version":"v0","config":{"columns":[{"formatType":"FLOAT","allowNull":false,"inRange":)";
  // Closes, in order, the column, the column list, the config and the document; the range closes
  // its own brace.
  const std::string suffix = "}]}}";
  // A bound of zero is still a set bound: it is written as `0.0`, not as the null of an unset one.
  EXPECT_EQ(range_text({.greater_than = 0.0}),
            prefix + R"({"greaterThanEquals":null,"greaterThan":0.0,"lessThan":null,"lessThanEquals":null})" + suffix);
  struct Case {
    double value;
    const char* text;
  };
  // Whole values keep a `.0`, and negative zero keeps its sign. The switch to exponents is pinned
  // from both sides: 1e15 is written out in full but 1e16 is not, and 0.00001 stays decimal while
  // 1e-6 does not. NaN and both infinities become null, the same text as an unset bound.
  const Case cases[] = {
      {100, "100.0"},
      {0.1, "0.1"},
      {1e16, "1e16"},
      {1e-7, "1e-7"},
      {-0.0, "-0.0"},
      {123456.789, "123456.789"},
      {5, "5.0"},
      {1e15, "1000000000000000.0"},
      {12.34, "12.34"},
      {0.00001, "0.00001"},
      {1.5e-7, "1.5e-7"},
      {1e-6, "1e-6"},
      {-2.5, "-2.5"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(range_text({.greater_than_equals = c.value}),
              prefix + R"({"greaterThanEquals":)" + c.text +
                  R"(,"greaterThan":null,"lessThan":null,"lessThanEquals":null})" + suffix)
        << c.text;
  }
}

TEST(ValidationConfigRead, ColumnRulesReadEitherFormAndSkipUnknownKeys) {
  // An enum value may be a plain string or an object with the variant as its key and null as its
  // value. The unknown `comment` key is skipped together with its nested value.
  const ColumnValidationV0 email =
      json::read<ColumnValidationV0>(R"({"formatType":{"EMAIL":null},"allowNull":false,"comment":{"a":[1]}})");
  EXPECT_EQ(email, (ColumnValidationV0{.format_type = FormatType::Email, .allow_null = false}));

  // In the array form the position names the field, so all five places must be filled; a null
  // leaves an optional field unset.
  EXPECT_EQ(json::read<ColumnValidationV0>(R"(["c1","INTEGER",false,null,null])"),
            (ColumnValidationV0{.name = "c1", .format_type = FormatType::Integer, .allow_null = false}));

  // The integer 10 is accepted for a floating-point bound and read as 10.0. The three absent
  // bounds are unset, although the writer would spell them out as null.
  EXPECT_EQ(
      json::read<ColumnValidationV0>(R"({"formatType":"FLOAT","allowNull":true,"inRange":{"lessThan":10}})"),
      (ColumnValidationV0{
          .format_type = FormatType::Float, .allow_null = true, .in_range = NumericRangeRule{.less_than = 10.0}}));
  // An explicit null reads the same as a missing key.
  EXPECT_EQ(json::read<ColumnValidationV0>(R"({"formatType":"FLOAT","allowNull":true,"inRange":null,"hashWith":null})"),
            (ColumnValidationV0{.format_type = FormatType::Float, .allow_null = true}));
  EXPECT_EQ(
      json::read<ColumnValidationV0>(R"({"formatType":"STRING","allowNull":true,"hashWith":{"SHA256_HEX":null}})"),
      (ColumnValidationV0{
          .format_type = FormatType::String, .allow_null = true, .hash_with = HashingAlgorithm::Sha256Hex}));
  // The outer brackets are the list of keys, the middle ones a single key in array form, and the
  // inner ones its only field, the columns 0 and 2.
  EXPECT_EQ(json::read<TableValidationV0>(R"({"uniqueness":{"uniqueKeys":[[[0,2]]]}})"),
            (TableValidationV0{.uniqueness = UniquenessValidationRule{.unique_keys = {{.columns = {0, 2}}}}}));
}

TEST(ValidationConfigRead, RefusesWithTheRecordTexts) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The column in each message tells how far the reader had got. A missing field is noticed at the
  // closing brace (18), a duplicate as soon as its second key ends (35), before the value is read.
  // An array that is too short fails at its closing bracket (16), one that is too long at the
  // first extra element (33). 1e400 is beyond the range of a double and is refused instead of
  // becoming infinity.
  const Case columns[] = {
      {R"({"allowNull":true})", "missing field `formatType` at line 1 column 18"},
      {R"({"formatType":"STRING","formatType":"STRING","allowNull":true})",
       "duplicate field `formatType` at line 1 column 35"},
      {R"(["c1","INTEGER"])",
       "invalid length 2, expected struct ColumnValidationV0 with 5 elements at line 1 column 16"},
      {R"(["c1","INTEGER",false,null,null,1])", "trailing characters at line 1 column 33"},
      {R"({"formatType":"string","allowNull":true})",
       "unknown variant `string`, expected one of `STRING`, `INTEGER`, `FLOAT`, `EMAIL`, `DATE_ISO8601`, "
       "`PHONE_NUMBER_E164`, `HASH_SHA256_HEX` at line 1 column 22"},
      {R"({"formatType":"STRING","allowNull":true,"hashWith":"sha256_hex"})",
       "unknown variant `sha256_hex`, expected `SHA256_HEX` at line 1 column 63"},
      {R"({"formatType":"STRING","allowNull":1})", "invalid type: integer `1`, expected a boolean at line 1 column 36"},
      {R"({"formatType":"FLOAT","allowNull":true,"inRange":{"lessThan":"1"}})",
       "invalid type: string \"1\", expected f64 at line 1 column 64"},
      {R"({"formatType":"FLOAT","allowNull":true,"inRange":{"lessThan":1e400}})",
       "number out of range at line 1 column 66"},
      {R"({"formatType":"FLOAT","allowNull":true,"inRange":[1]})",
       "invalid length 1, expected struct NumericRangeRule with 4 elements at line 1 column 52"},
  };
  for (const Case& c : columns) EXPECT_EQ(read_failure<ColumnValidationV0>(c.text), c.expected) << c.text;

  // Counts and column indexes must be non-negative integers: -1 has the right type but a bad
  // value, while 1.5 has the wrong type, and the two messages differ accordingly. In `[true]` the
  // first field is valid, so the error is about the length.
  const Case tables[] = {
      {R"({"numRows":{"atLeast":-1}})", "invalid value: integer `-1`, expected u64 at line 1 column 24"},
      {R"({"numRows":{"atLeast":1.5}})", "invalid type: floating point `1.5`, expected u64 at line 1 column 25"},
      {R"({"uniqueness":{}})", "missing field `uniqueKeys` at line 1 column 16"},
      {R"({"uniqueness":{"uniqueKeys":[{"columns":[0,-1]}]}})",
       "invalid value: integer `-1`, expected usize at line 1 column 45"},
      {R"({"uniqueness":{"uniqueKeys":[{}]}})", "missing field `columns` at line 1 column 31"},
      {R"("x")", "invalid type: string \"x\", expected struct TableValidationV0 at line 1 column 3"},
      {R"([true])", "invalid length 1, expected struct TableValidationV0 with 3 elements at line 1 column 6"},
      {R"({"numRows":[1]})",
       "invalid length 1, expected struct NumRowsValidationRule with 2 elements at line 1 column 14"},
      {R"({"uniqueness":[]})",
       "invalid length 0, expected struct UniquenessValidationRule with 1 element at line 1 column 16"},
      {R"({"uniqueness":{"uniqueKeys":[true]}})",
       "invalid type: boolean `true`, expected struct ColumnTuple at line 1 column 33"},
  };
  for (const Case& c : tables) EXPECT_EQ(read_failure<TableValidationV0>(c.text), c.expected) << c.text;
}

TEST(ValidationConfigRead, RulesWrittenAndReadBackAreEqualExceptNonFiniteBounds) {
  // Round trips compare text, so the input must already be in the writer's form: fields in its
  // order, `-1.0` rather than `-1`, and unset bounds given as null.
  const std::string column =
      R"({"name":"n","formatType":"HASH_SHA256_HEX","allowNull":true,"hashWith":"SHA256_HEX",)"
      R"("inRange":{"greaterThanEquals":-1.0,"greaterThan":null,"lessThan":1e16,"lessThanEquals":null}})";
  EXPECT_EQ(round_trip<ColumnValidationV0>(column), column);
  // Here the unset `atLeast` is absent instead of null, as row counts are left out when unset.
  const std::string table =
      R"({"allowEmpty":false,"uniqueness":{"uniqueKeys":[{"columns":[3]},{"columns":[0,1]}]},"numRows":{"atMost":7}})";
  EXPECT_EQ(round_trip<TableValidationV0>(table), table);

  // The infinite bound is written as null and so comes back unset, while `less_than` survives.
  // Writing and reading such a rule therefore loses its lower bound.
  const ColumnValidationV0 infinite{
      .format_type = FormatType::Float,
      .allow_null = false,
      .in_range = NumericRangeRule{.greater_than = std::numeric_limits<double>::infinity(), .less_than = 3.0}};
  EXPECT_EQ(
      json::read<ColumnValidationV0>(json::write(infinite)),
      (ColumnValidationV0{
          .format_type = FormatType::Float, .allow_null = false, .in_range = NumericRangeRule{.less_than = 3.0}}));
}

}  // namespace
