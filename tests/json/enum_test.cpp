// Enumerations in their four tagging forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/json_cases.hpp"
#include "../support/json_fixtures.hpp"

namespace {

using tessel::testing::read_failure;
using tessel::testing::round_trip;

struct RoundTripCase {
  std::string text;
  std::string expected;
};

template <class T>
void expect_round_trips(std::initializer_list<RoundTripCase> cases) {
  for (const RoundTripCase& c : cases) EXPECT_EQ(round_trip<T>(c.text), c.expected) << c.text;
}

TEST(JsonEnum, UnitVariantsAreBareNamesOrObjectsWithNull) {
  expect_round_trips<fixture::Color>({
      {R"("green")", R"("green")"},
      {R"( {"green" : null} )", R"("green")"},
      {R"("Green")", "unknown variant `Green`, expected one of `red`, `green`, `blue` at line 1 column 7"},
      {R"({"green":1})", "invalid type: integer `1`, expected unit at line 1 column 10"},
      {R"({"green":null,"red":null})", "expected value at line 1 column 13"},
      {R"({"green":null)", "EOF while parsing an object at line 1 column 13"},
      {"{}", "expected value at line 1 column 2"},
      {R"({1:null})", "invalid type: integer `1`, expected variant identifier at line 1 column 2"},
      {"1", "expected value at line 1 column 1"},
      {"null", "expected value at line 1 column 1"},
      {"[]", "expected value at line 1 column 1"},
  });
  expect_round_trips<fixture::Side>(
      {{R"("up")", "unknown variant `up`, expected `left` or `right` at line 1 column 4"}});
}

// Names of every length class of the name comparison, two of them of one length.
enum class Named { A, Abc, Abd, Abcde, Abcdefgh, Abcdefghijkl, Abcdefghijklmnop, Abcdefghijklmnopqrs };
constexpr auto describe(tessel::json::Type<Named>) {
  return tessel::json::unit_enum("Named", "a", "abc", "abd", "abcde", "abcdefgh", "abcdefghijkl", "abcdefghijklmnop",
                                 "abcdefghijklmnopqrs");
}

// Each name reads as its own variant, bare or as an object's key; a change in any byte, or one
// byte more or less, makes it an unknown variant.
TEST(JsonEnum, AVariantNameDifferingInAnyByteIsUnknown) {
  const auto names = tessel::json::description<Named>.keys;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name(names[i]);
    EXPECT_EQ(tessel::json::read<Named>('"' + name + '"'), static_cast<Named>(i)) << name;
    EXPECT_EQ(tessel::json::read<Named>("{\"" + name + "\":null}"), static_cast<Named>(i)) << name;
    std::vector<std::string> others = {name + "a", name.substr(0, name.size() - 1)};
    for (std::size_t at = 0; at < name.size(); ++at) others.push_back(std::string(name).replace(at, 1, "X"));
    for (const std::string& other : others) {
      if (std::find(names.begin(), names.end(), other) != names.end()) continue;
      EXPECT_EQ(read_failure<Named>('"' + other + '"').rfind("unknown variant `" + other + "`", 0), 0u) << other;
    }
  }
}

TEST(JsonEnum, ExternallyTaggedVariantsHoldTheirContentUnderTheirKey) {
  expect_round_trips<fixture::Request>({
      {R"({"v0":{"count":1,"name":"a"}})", R"({"v0":{"name":"a","count":1}})"},
      {R"({"publish":["a"]})",
       "invalid length 1, expected struct variant Request::Publish with 2 elements at line 1 column 16"},
      {R"({"publish":["a",null]})", R"({"publish":{"name":"a","count":null}})"},
      {R"({"publish":"x"})",
       "invalid type: string \"x\", expected struct variant Request::Publish at line 1 column 14"},
      {R"("ping")", R"("ping")"},
      {R"({"ping":null})", R"("ping")"},
      {R"({"raw":[]})", R"({"raw":[]})"},
      {R"({"raw":null})", "invalid type: null, expected tuple variant Request::Raw at line 1 column 11"},
      {R"({"raw":[1]})", "trailing characters at line 1 column 9"},
      // A bare key where content is required fails outside the text: no position.
      {R"("v0")", "invalid type: unit variant, expected newtype variant"},
      {R"("publish")", "invalid type: unit variant, expected struct variant"},
      {R"("raw")", "invalid type: unit variant, expected tuple variant"},
      {R"({"v0":{"name":"a"},"x":1})", "expected value at line 1 column 18"},
      {R"({"v9":{}})", "unknown variant `v9`, expected one of `v0`, `publish`, `ping`, `raw` at line 1 column 5"},
  });
  // Inside a list the failure takes the position after the list.
  expect_round_trips<std::vector<fixture::Request>>(
      {{R"(["ping", "v0"])", "invalid type: unit variant, expected newtype variant at line 1 column 14"}});
}

TEST(JsonEnum, RecursiveEnumerationsNestUpToTheLimit) {
  expect_round_trips<fixture::Expression>({
      {R"({"and":[{"has":"A"},{"or":[]},{"and":[{"has":"B"}]}]})",
       R"({"and":[{"has":"A"},{"or":[]},{"and":[{"has":"B"}]}]})"},
      {R"({"and":[],"or":[]})", "expected value at line 1 column 9"},
      {R"({"nor":[]})", "unknown variant `nor`, expected one of `or`, `and`, `has` at line 1 column 6"},
      {R"("and")", "invalid type: unit variant, expected newtype variant"},
  });
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += R"({"and":[)";
  EXPECT_EQ(read_failure<fixture::Expression>(deep), "recursion limit exceeded at line 1 column 512");
}

TEST(JsonEnum, InternallyTaggedVariantsReadTheirRecordFromTheOtherEntries) {
  expect_round_trips<fixture::Audience>({
      {R"({"kind":"advertiser","id":"a","name":null})", R"({"kind":"advertiser","id":"a","name":null})"},
      {R"({"id":"a","name":"n","kind":"advertiser"})", R"({"kind":"advertiser","id":"a","name":"n"})"},
      {R"({"kind":"lookalike","extra":[1],"id":"a","reach":5})", R"({"kind":"lookalike","id":"a","reach":5})"},
      {R"(["lookalike","a",5])", R"({"kind":"lookalike","id":"a","reach":5})"},
      {R"({"id":"a"})", "missing field `kind` at line 1 column 10"},
      {"[]", "missing field `kind` at line 1 column 2"},
      {R"({"kind":"advertiser","kind":"advertiser","id":"a"})", "duplicate field `kind` at line 1 column 27"},
      {R"({"kind":"rulebased"})",
       "unknown variant `rulebased`, expected `advertiser` or `lookalike` at line 1 column 19"},
      {R"({"kind":1,"id":"a"})", "invalid type: integer `1`, expected variant identifier at line 1 column 9"},
      {R"("advertiser")",
       "invalid type: string \"advertiser\", expected internally tagged enum Audience at line 1 column 12"},
      // The record is read from the buffered entries: its failures carry no position
      // of their own and name values as buffered values do.
      {R"({"kind":"lookalike","id":"a"})", "missing field `reach`"},
      {R"({"kind":"advertiser","id":null})", "invalid type: unit value, expected a string"},
      {R"(["lookalike","a",5,6])", "invalid length 3, expected 2 elements in sequence"},
  });
  expect_round_trips<std::vector<fixture::Audience>>(
      {{R"([{"kind":"lookalike","id":"a"}])", "missing field `reach` at line 1 column 31"}});
}

TEST(JsonEnum, LenientWrapperReadsUnreadableDetailsAsUnknown) {
  const auto flag = [](std::string details) { return R"({"name":"X","details":)" + details + "}"; };
  expect_round_trips<fixture::Flag>({
      {flag(R"({"value":"v","type":"PROPERTY"})"), flag(R"({"type":"PROPERTY","value":"v"})")},
      {flag(R"({"other":[1],"type":"SUPPORTED"})"), flag(R"({"type":"SUPPORTED"})")},
      {flag(R"({"type":"DATASET","value":null})"), flag(R"({"type":"DATASET"})")},
      {flag(R"({"type":2,"value":"x"})"), flag(R"({"type":"PROPERTY","value":"x"})")},
      {flag(R"(["PROPERTY","x"])"), flag(R"({"type":"PROPERTY","value":"x"})")},
      {flag(R"({"type":"DATASET","value":1})"), flag("null")},
      {flag(R"({"type":"dataset"})"), flag("null")},
      {flag(R"({"type":"PROPERTY"})"), flag("null")},
      {flag(R"({"type":"PROPERTY","value":7})"), flag("null")},
      {flag(R"({"type":"PROPERTY","value":"a","value":"b"})"), flag("null")},
      {flag(R"({"type":"SUPPORTED","type":"SUPPORTED"})"), flag("null")},
      {flag(R"(["DATASET"])"), flag("null")},
      {flag(R"(["DATASET",null,1])"), flag("null")},
      {flag(R"("DATASET")"), flag("null")},
      {flag("{}"), flag("null")},
      {flag("null"), flag("null")},
      {R"({"name":"X"})", "missing field `details` at line 1 column 12"},
      // The text itself must still be well-formed.
      {flag("[1,]"), "trailing comma at line 1 column 26"},
  });
}

TEST(JsonEnum, StrictWrapperReadsOnlyNullAsUnknown) {
  expect_round_trips<fixture::Dcr>({
      {R"({"id":"a","compute":null})", R"({"id":"a","compute":null})"},
      {R"({"id":"a","compute":{"v1":["b",1]}})", R"({"id":"a","compute":{"v1":{"id":"b","reach":1}}})"},
      {R"({"id":"a","compute":{"v9":{}}})",
       "data did not match any variant of untagged enum ComputeOrUnknown at line 1 column 30"},
      {R"({"id":"a","compute":{"v1":{"id":"b"}}})",
       "data did not match any variant of untagged enum ComputeOrUnknown at line 1 column 38"},
      {R"({"compute":"v0","id":"a"})",
       "data did not match any variant of untagged enum ComputeOrUnknown at line 1 column 15"},
      {R"({"id":"a"})", "missing field `compute` at line 1 column 10"},
      {R"({"id":"a","compute":{"v1":[1,]}})", "trailing comma at line 1 column 30"},
  });
  expect_round_trips<fixture::ComputeOrUnknown>(
      {{R"({"v9":1})", "data did not match any variant of untagged enum ComputeOrUnknown"}});
}

}  // namespace
