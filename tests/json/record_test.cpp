// Records: the object and array forms, their failures, and what is written back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/json_cases.hpp"
#include "../support/json_fixtures.hpp"

namespace {

using tessel::testing::read_failure;
using tessel::testing::round_trip;
namespace json = tessel::json;

struct Case {
  std::string text;
  std::string expected;
};

// Keys of every length class of the key comparison: bytes, two half words, two words, longer.
struct Lengths {
  int k1 = 0, k3 = 0, k5 = 0, k8 = 0, k12 = 0, k16 = 0, k19 = 0, k26 = 0, k40 = 0;
  bool operator==(const Lengths&) const = default;
};
constexpr auto describe(json::Type<Lengths>) {
  using T = Lengths;
  return json::record("Lengths", json::field("a", &T::k1, json::defaulted), json::field("abc", &T::k3, json::defaulted),
                      json::field("abcde", &T::k5, json::defaulted), json::field("abcdefgh", &T::k8, json::defaulted),
                      json::field("abcdefghijkl", &T::k12, json::defaulted),
                      json::field("abcdefghijklmnop", &T::k16, json::defaulted),
                      json::field("abcdefghijklmnopqrs", &T::k19, json::defaulted),
                      json::field("abcdefghijklmnopqrstuvwxyz", &T::k26, json::defaulted),
                      json::field("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", &T::k40, json::defaulted));
}

struct Tree {
  int value = 0;
  std::vector<Tree> children;
};
constexpr auto describe(json::Type<Tree>) {
  return json::record("Tree", json::field("value", &Tree::value), json::field("children", &Tree::children));
}

TEST(JsonRecord, ReadsEitherFormAndWritesEveryDeclaredFieldInOrder) {
  const Case cases[] = {
      {R"({"id":"a","port":1,"label":"l","items":[],"enabled":false,"note":"n"})",
       R"({"id":"a","port":1,"label":"l","items":[],"enabled":false,"note":"n"})"},
      // Any key order; undeclared keys are skipped, also inside nested records.
      {R"({"zzz":{"deep":[1,2]},"items":[{"other":1,"name":"x","count":null}],"port":2,"id":"b"})",
       R"({"id":"b","port":2,"label":null,"items":[{"name":"x","count":null}],"enabled":true})"},
      // An optional field null or left out: absent, written as null. A defaulted field
      // left out keeps its default; an omit-if-absent field stays out.
      {R"({"id":"a","port":1,"label":null,"items":[]})",
       R"({"id":"a","port":1,"label":null,"items":[],"enabled":true})"},
      {R"({"id":"a","port":1,"items":[]})", R"({"id":"a","port":1,"label":null,"items":[],"enabled":true})"},
      // A key differing only in case is undeclared.
      {R"({"id":"a","port":1,"items":[],"Label":"x","NOTE":"y"})",
       R"({"id":"a","port":1,"label":null,"items":[],"enabled":true})"},
      // The array form, nested records included.
      {R"(["a",1,null,[["x",5]],false,"n"])",
       R"({"id":"a","port":1,"label":null,"items":[{"name":"x","count":5}],"enabled":false,"note":"n"})"},
      {" \t\r\n{\"id\":\"a\",\"port\":1,\"items\":[]} \t\r\n",
       R"({"id":"a","port":1,"label":null,"items":[],"enabled":true})"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip<fixture::Record>(c.text), c.expected) << c.text;
}

TEST(JsonRecord, RefusesWithTheRecordTextsAtTheirPositions) {
  const Case cases[] = {
      {R"({"ID":"a","port":1,"items":[]})", "missing field `id` at line 1 column 30"},
      {R"({"items":[]})", "missing field `id` at line 1 column 12"},
      {R"({"id":"a"})", "missing field `port` at line 1 column 10"},
      {R"({"id":"a","id":"a"})", "duplicate field `id` at line 1 column 14"},
      {"{\"id\":\"a\",\n \"port\":1,\n \"port\" : 2}", "duplicate field `port` at line 3 column 8"},
      {R"(["a"])", "invalid length 1, expected struct Record with 6 elements at line 1 column 5"},
      // The count names the field that is missing: "enabled", defaulted, stands before it.
      {R"(["a",1,null,[]])", "invalid length 5, expected struct Record with 6 elements at line 1 column 15"},
      {R"(["a",1,null,[],true,null,7])", "trailing characters at line 1 column 26"},
      {R"("a")", "invalid type: string \"a\", expected struct Record at line 1 column 3"},
      {"null", "invalid type: null, expected struct Record at line 1 column 4"},
      {"7", "invalid type: integer `7`, expected struct Record at line 1 column 1"},
      {R"({"id":"a","port":1,"items":{}})", "invalid type: map, expected a sequence at line 1 column 27"},
      {R"({"id":"a","port":1,"items":[],"label":1})",
       "invalid type: integer `1`, expected a string at line 1 column 39"},
      {R"({"id":"a","port":1,"items":[],"enabled":"true"})",
       "invalid type: string \"true\", expected a boolean at line 1 column 46"},
      {R"({"id":"a","port":1,"items":[{"count":1}]})", "missing field `name` at line 1 column 39"},
      {R"({"id":"a","port":1,"items":[]} x)", "trailing characters at line 1 column 32"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_failure<fixture::Record>(c.text), c.expected) << c.text;
  EXPECT_EQ(read_failure<fixture::Single>("[]"),
            "invalid length 0, expected struct Single with 1 element at line 1 column 2");
}

template <class T>
void expect_reads(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(read_failure<T>(c.text), c.expected) << c.text;
}

TEST(JsonRecord, IntegersTakeOnlyWholeNumbersOfTheirWidth) {
  expect_reads<std::uint32_t>({
      {"4294967295", "ok"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
      {"-1", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
      {"1.0", "invalid type: floating point `1.0`, expected u32 at line 1 column 3"},
      {"1e3", "invalid type: floating point `1000.0`, expected u32 at line 1 column 3"},
      {"-0", "invalid type: floating point `-0.0`, expected u32 at line 1 column 2"},
      {"\"1\"", "invalid type: string \"1\", expected u32 at line 1 column 3"},
      {"true", "invalid type: boolean `true`, expected u32 at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"12e", "EOF while parsing a value at line 1 column 3"},
      {"1234567890123456789", "invalid value: integer `1234567890123456789`, expected u32 at line 1 column 19"},
      {"99999999999999999999", "invalid type: floating point `1e20`, expected u32 at line 1 column 20"},
  });
  expect_reads<std::uint8_t>({{"255", "ok"}, {"256", "invalid value: integer `256`, expected u8 at line 1 column 3"}});
  expect_reads<std::int32_t>({
      {"-2147483648", "ok"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected i32 at line 1 column 11"},
      {"2147483648", "invalid value: integer `2147483648`, expected i32 at line 1 column 10"},
  });
  expect_reads<std::int64_t>({
      {"-9223372036854775808", "ok"},
      {"9223372036854775807", "ok"},
      {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
      {"12345678901234567890", "invalid value: integer `12345678901234567890`, expected i64 at line 1 column 20"},
      {"-0", "invalid type: floating point `-0.0`, expected i64 at line 1 column 2"},
      {"-01", "invalid number at line 1 column 3"},
      {"-12.5", "invalid type: floating point `-12.5`, expected i64 at line 1 column 5"},
      {"-9223372036854775809",
       "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 20"},
  });
  expect_reads<std::uint64_t>({
      {"18446744073709551615", "ok"},
      {"18446744073709551616",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20"},
  });
  expect_reads<json::Usize>({{"-1", "invalid value: integer `-1`, expected usize at line 1 column 2"},
                             {"1.5", "invalid type: floating point `1.5`, expected usize at line 1 column 3"}});
  expect_reads<double>(
      {{"-5", "ok"}, {"1e308", "ok"}, {"\"1\"", "invalid type: string \"1\", expected f64 at line 1 column 3"}});
  expect_reads<bool>({{"1", "invalid type: integer `1`, expected a boolean at line 1 column 1"}});
  EXPECT_EQ(round_trip<fixture::Numbers>(
                R"({"u8":255,"i32":-5,"i64":-9223372036854775808,"u64":18446744073709551615,"size":3,"f64":0.1})"),
            R"({"u8":255,"i32":-5,"i64":-9223372036854775808,"u64":18446744073709551615,"size":3,"f64":0.1})");
  EXPECT_EQ(round_trip<fixture::Numbers>(R"({"f64":3})"), R"({"u8":0,"i32":0,"i64":0,"u64":0,"size":0,"f64":3.0})");
}

TEST(JsonRecord, RecursiveRecordsReadWithinTheNestingLimit) {
  EXPECT_EQ(round_trip<fixture::Chain>(R"({"value":1,"next":{"value":2,"next":null}})"),
            R"({"value":1,"next":{"value":2,"next":null}})");
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += R"({"value":1,"next":)";
  EXPECT_EQ(read_failure<fixture::Chain>(deep), "recursion limit exceeded at line 1 column 2287");
}

TEST(JsonRecord, ArraysOfTheSameTypeNestAndAFailedArrayLeavesNoElementsBehind) {
  const std::string tree =
      R"({"value":1,"children":[{"value":2,"children":[{"value":3,"children":[]},{"value":4,"children":[]}]},)"
      R"({"value":5,"children":[]}]})";
  EXPECT_EQ(round_trip<Tree>(tree), tree);
  EXPECT_EQ(read_failure<std::vector<std::vector<int>>>("[[1,2],[3,\"x\"]]"),
            "invalid type: string \"x\", expected i32 at line 1 column 13");
  EXPECT_EQ(json::read<std::vector<std::vector<int>>>("[[4],[],[5,6]]"),
            (std::vector<std::vector<int>>{{4}, {}, {5, 6}}));
  // An array sizes itself by the last one of its type, but keeps no room beyond twice its own.
  std::string long_array = "[0";
  for (int i = 1; i < 1000; ++i) long_array += ",1";
  EXPECT_EQ(json::read<std::vector<int>>(long_array + "]").size(), 1000u);
  const auto short_array = json::read<std::vector<int>>("[7,8]");
  EXPECT_EQ(short_array, (std::vector<int>{7, 8}));
  EXPECT_LE(short_array.capacity(), 4u);
}

// Each key alone (found by its decoded bytes) and among all of them in declaration order
// (each tried first against the text): a change in any byte makes it an undeclared key.
TEST(JsonRecord, AKeyDifferingInAnyByteFromADeclaredOneIsSkipped) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  const std::size_t sizes[] = {1, 3, 5, 8, 12, 16, 19, 26, 40};
  const auto all_keys = [&](std::size_t changed, const std::string& key) {
    std::string text = "{";
    for (const std::size_t size : sizes) {
      text += (text.size() > 1 ? ",\"" : "\"") + (size == changed ? key : alphabet.substr(0, size)) + "\":7";
    }
    return text + "}";
  };
  const Lengths none;
  const Lengths all = json::read<Lengths>(all_keys(0, ""));
  EXPECT_EQ(all, (Lengths{7, 7, 7, 7, 7, 7, 7, 7, 7}));
  for (const std::size_t size : sizes) {
    const std::string declared = alphabet.substr(0, size);
    EXPECT_NE(json::read<Lengths>("{\"" + declared + "\":7}"), none) << declared;
    for (std::size_t at = 0; at < size; ++at) {
      std::string key = declared;
      key[at] = 'X';
      EXPECT_EQ(json::read<Lengths>("{\"" + key + "\":7}"), none) << key;
      EXPECT_NE(json::read<Lengths>(all_keys(size, key)), all) << key;
    }
  }
}

}  // namespace
