/*
 * Checks reading and writing of the format and hashing enumerations, alone and as fields of a
 * record. Texts go through a round trip that gives either the JSON written back or the error
 * message, so one expected string covers both outcomes. The record is needed because only there
 * can a key be missing.
 */
#include "tessel/feature/format_type.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../support/json_cases.hpp"

namespace {

using tessel::feature::FormatType;
using tessel::feature::HashingAlgorithm;
using tessel::testing::buffered_read_failure;
using tessel::testing::round_trip;
namespace json = tessel::json;

// A record holding both enumerations, as the compute records and create inputs do.
struct Matching {
  // The initializer does not make the key optional: a text without `matchingIdFormat` is refused,
  // whereas one without `matchingIdHashingAlgorithm` leaves the optional empty.
  FormatType format = FormatType::String;
  std::optional<HashingAlgorithm> hashing;
};
// The order of the fields here is the order in which the keys are written.
constexpr auto describe(json::Type<Matching>) {
  return json::record("Matching", json::field("matchingIdFormat", &Matching::format),
                      json::field("matchingIdHashingAlgorithm", &Matching::hashing));
}

struct FormatCase {
  std::string text;
  std::string expected;
};

// Shared by the direct read, whose message adds a position, and the buffered read, whose message
// does not.
constexpr const char* seven_names =
    "one of `STRING`, `INTEGER`, `FLOAT`, `EMAIL`, `DATE_ISO8601`, `PHONE_NUMBER_E164`, `HASH_SHA256_HEX`";

TEST(FormatType, ReadsANameOrAnObjectWithNullAndWritesTheName) {
  // The object form names one variant with null as its content, and holds only that key: with two
  // keys, reading stops at column 13, the last character of the first null.
  const FormatCase cases[] = {
      {R"("EMAIL")", R"("EMAIL")"},
      {R"({"EMAIL":null})", R"("EMAIL")"},
      {R"("HASH_SHA256_HEX")", R"("HASH_SHA256_HEX")"},
      {R"("email")", std::string("unknown variant `email`, expected ") + seven_names + " at line 1 column 7"},
      {R"({"EMAIL":1})", "invalid type: integer `1`, expected unit at line 1 column 10"},
      {R"({"EMAIL":"x"})", "invalid type: string \"x\", expected unit at line 1 column 12"},
      {R"({"EMAIL":null,"STRING":null})", "expected value at line 1 column 13"},
      {"3", "expected value at line 1 column 1"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(round_trip<FormatType>(c.text), c.expected) << c.text;
  EXPECT_EQ(buffered_read_failure<Matching>(R"({"matchingIdFormat":"email"})"),
            std::string("unknown variant `email`, expected ") + seven_names);
}

TEST(FormatType, ItsStringIsTheName) {
  EXPECT_EQ(tessel::feature::format_type_to_string(FormatType::PhoneNumberE164), "PHONE_NUMBER_E164");
  EXPECT_EQ(tessel::feature::format_type_to_string(FormatType::String), "STRING");
}

// An empty optional is written as null rather than left out, so `{"matchingIdFormat":"EMAIL"}`
// comes back with a second key. As there is a single variant, the message names it without `one
// of`.
TEST(HashingAlgorithm, IsOptionalAndNamesItsOneValue) {
  const FormatCase cases[] = {
      {R"({"matchingIdFormat":"EMAIL","matchingIdHashingAlgorithm":null})",
       R"({"matchingIdFormat":"EMAIL","matchingIdHashingAlgorithm":null})"},
      {R"({"matchingIdFormat":"EMAIL"})", R"({"matchingIdFormat":"EMAIL","matchingIdHashingAlgorithm":null})"},
      {R"({"matchingIdFormat":"EMAIL","matchingIdHashingAlgorithm":{"SHA256_HEX":null}})",
       R"({"matchingIdFormat":"EMAIL","matchingIdHashingAlgorithm":"SHA256_HEX"})"},
      {R"({"matchingIdFormat":"EMAIL","matchingIdHashingAlgorithm":"SHA256"})",
       "unknown variant `SHA256`, expected `SHA256_HEX` at line 1 column 65"},
      {R"({"matchingIdFormat":"EMAIL","matchingIdHashingAlgorithm":"sha256_hex"})",
       "unknown variant `sha256_hex`, expected `SHA256_HEX` at line 1 column 69"},
      {R"({"matchingIdHashingAlgorithm":null})", "missing field `matchingIdFormat` at line 1 column 35"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(round_trip<Matching>(c.text), c.expected) << c.text;
}

}  // namespace
