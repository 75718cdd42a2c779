/*
 * Checks how audience documents and the payload that carries them are read from JSON and written
 * back. Each test is a table of input texts paired with one expected string, and the shared
 * round_trip helper turns an input into either its rewritten JSON or the text of its failure, so
 * accepted and refused inputs can share a table. The string builders below wrap a fragment in an
 * otherwise valid audience, which leaves that fragment as the reason for the result. Expected
 * strings are compared character by character, so key order, explicit nulls and message wording
 * are all part of what is fixed here.
 */
#include <gtest/gtest.h>

#include <string>

#include "../support/json_cases.hpp"
#include "tessel/kd_media/audience/audience.hpp"
#include "tessel/kd_media/audience/requested_audience_payload.hpp"

namespace {

using tessel::kd_media::Audience;
using tessel::kd_media::RequestedAudiencePayload;
using tessel::testing::round_trip;

struct Case {
  std::string text;
  // Either the rewritten JSON or the exact failure text; nothing marks which, since both come back
  // as one string.
  std::string expected;
};

// Written form of the smallest advertiser audience: the kind comes first and the two optional
// members appear as null although the inputs may leave them out.
const std::string advertiser_a =
    R"({"kind":"advertiser","id":"a","audience_type":"t","audience_size":null,"mutable":null})";

// Splices a raw JSON value in as the mutable member, so a string value must bring its own quotes.
// The audience_size key is left out on purpose: the written form adds it, which is why inputs and
// expectations need separate builders.
std::string with_mutable(const std::string& mutable_value) {
  return R"({"kind":"advertiser","id":"a","audience_type":"t","mutable":)" + mutable_value + "}";
}

// Counterpart of with_mutable for expectations. It differs by the explicit null audience_size, and
// the value passed in must already be in written form, with its members in the order name, status,
// created_at.
std::string with_written_mutable(const std::string& mutable_value) {
  return R"({"kind":"advertiser","id":"a","audience_type":"t","audience_size":null,"mutable":)" + mutable_value + "}";
}

// Takes one or more complete key and value pairs without braces. It must not be empty, because a
// comma is already placed before it.
std::string rule_based(const std::string& members) {
  return R"({"kind":"rulebased","id":"r","source_ref":"s",)" + members + "}";
}

// Both arguments are raw JSON, with "null" standing for a member the input left out. The mutable
// member is fixed to null, so this suits inputs that carry none.
std::string written_rule_based(const std::string& filters, const std::string& combine) {
  return R"({"kind":"rulebased","id":"r","source_ref":"s","filters":)" + filters + R"(,"combine":)" + combine +
         R"(,"mutable":null})";
}

// Keys may come in any order, and unknown ones are skipped even when repeated, as x is. A key of
// another kind counts as unknown too: a rulebased audience accepts "reach":"x" because that value
// is never checked as a number. In the array form the kind is the first value and the fields
// follow in written order. Zero, false and empty texts are kept apart from null, and 4294967295 is
// the largest reach that fits a u32.
TEST(AudienceDocument, ReadsTheKindAnywhereAndWritesTheCanonicalForm) {
  const Case cases[] = {
      {R"({"id":"a","audience_type":"t","kind":"advertiser"})", advertiser_a},
      {R"({"kind":"advertiser","x":[1,{"y":2}],"id":"a","reach":5,"source_ref":"x","audience_type":"t","x":1})",
       advertiser_a},
      {R"({"kind":"advertiser","id":"a","audience_type":"t","audience_size":null})", advertiser_a},
      {"{\"kind\":\"advertiser\",\"id\":\"a\",\"audience_type\":\"t\"}\r\n", advertiser_a},
      {R"(["advertiser","a","t",null,null])", advertiser_a},
      {R"({"kind":"advertiser","id":"a","audience_type":"t","audience_size":0})",
       R"({"kind":"advertiser","id":"a","audience_type":"t","audience_size":0,"mutable":null})"},
      {R"({"kind":"lookalike","id":"a","source_ref":"s","reach":4294967295})",
       R"({"kind":"lookalike","id":"a","source_ref":"s","reach":4294967295,)"
       R"("exclude_seed_audience":null,"mutable":null})"},
      {R"({"exclude_seed_audience":false,"reach":0,"source_ref":"","id":"","kind":"lookalike"})",
       R"({"kind":"lookalike","id":"","source_ref":"","reach":0,"exclude_seed_audience":false,"mutable":null})"},
      {R"({"kind":"rulebased","id":"r","source_ref":"s","reach":"x"})", written_rule_based("null", "null")},
      {rule_based(R"("combine":[])"), written_rule_based("null", "[]")},
      // Texts keep every character but the escaped ones.
      {R"({"kind":"advertiser","id":"q\"\n\u0001\u00e9\/","audience_type":"é\t"})",
       R"({"kind":"advertiser","id":"q\"\n\u0001é/","audience_type":"é\t","audience_size":null,"mutable":null})"},
  };
  // The input is streamed into the message because a failing row in a loop would otherwise not say
  // which case it was.
  for (const Case& c : cases) EXPECT_EQ(round_trip<Audience>(c.text), c.expected) << c.text;
}

// Failures about the kind or the surrounding text carry a position. A repeated kind is reported at
// the closing quote of its second key: 21 characters up to the first comma, 9 for the id member
// and 6 for the key give column 36. In the array form the kind is taken off before counting, so
// four values are reported as length 3 and six as length 5. Numbers are not converted: 10.0 and
// "10" are refused for reach even though both spell a whole number.
TEST(AudienceDocument, RefusesWhatNoKindReads) {
  const Case cases[] = {
      {R"({"id":"a"})", "missing field `kind` at line 1 column 10"},
      {R"({"kind":"advertiser","id":"a","kind":"lookalike","audience_type":"t"})",
       "duplicate field `kind` at line 1 column 36"},
      {R"({"kind":"advertiser","kind":"advertiser","id":"a","audience_type":"t"})",
       "duplicate field `kind` at line 1 column 27"},
      {R"({"kind":"Advertiser","id":"a"})",
       "unknown variant `Advertiser`, expected one of `advertiser`, `lookalike`, `rulebased` at line 1 column 20"},
      {R"({"kind":1,"id":"a"})", "invalid type: integer `1`, expected variant identifier at line 1 column 9"},
      {"null", "invalid type: null, expected internally tagged enum Audience at line 1 column 4"},
      {"[]", "missing field `kind` at line 1 column 2"},
      {"{\"kind\":\"advertiser\",\"id\":\"a\",\"audience_type\":\"t\"} x", "trailing characters at line 1 column 52"},
      // The fields are read from the buffered entries: no position of their own.
      {R"({"kind":"advertiser"})", "missing field `id`"},
      {R"({"kind":"advertiser","audience_type":"t"})", "missing field `id`"},
      {R"({"kind":"advertiser","id":"a","id":"a","audience_type":"t"})", "duplicate field `id`"},
      {R"({"kind":"advertiser","id":null,"audience_type":"t"})", "invalid type: unit value, expected a string"},
      {R"({"kind":"lookalike","id":"a","source_ref":"s"})", "missing field `reach`"},
      {R"({"kind":"lookalike","id":"a","source_ref":"s","reach":null})", "invalid type: unit value, expected u32"},
      {R"({"kind":"lookalike","id":"a","source_ref":"s","reach":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"kind":"lookalike","id":"a","source_ref":"s","reach":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"kind":"lookalike","id":"a","source_ref":"s","reach":10.0})",
       "invalid type: floating point `10.0`, expected u32"},
      {R"({"kind":"lookalike","id":"a","source_ref":"s","reach":"10"})", "invalid type: string \"10\", expected u32"},
      {R"({"kind":"lookalike","id":"a","source_ref":"s","reach":1,"exclude_seed_audience":1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"(["advertiser","a","t",null])",
       "invalid length 3, expected struct variant Audience::Advertiser with 4 elements"},
      {R"(["advertiser","a","t",null,null,null])", "invalid length 5, expected 4 elements in sequence"},
  };
  // A text that is wrongly accepted shows up here as its rewritten JSON in place of the failure.
  for (const Case& c : cases) EXPECT_EQ(round_trip<Audience>(c.text), c.expected) << c.text;
}

// A status may be a plain string or a map with exactly one key whose value is null or an empty
// map; both are written back as the string. An empty map and a map with two keys give the same
// failure. The object form may omit created_at, but the array form must supply all three values,
// so ["n","ready"] fails with length 2. The created_at text is not parsed as a date, as
// "yesterday" shows.
TEST(AudienceDocument, MutableDataAndItsStatus) {
  const Case cases[] = {
      {with_mutable(R"({"status":"published","name":"n","x":1})"),
       with_written_mutable(R"({"name":"n","status":"published","created_at":null})")},
      {with_mutable(R"({"name":"n","status":{"ready":null},"created_at":"yesterday"})"),
       with_written_mutable(R"({"name":"n","status":"ready","created_at":"yesterday"})")},
      {with_mutable(R"({"name":"n","status":{"published_as_intermediate":{}}})"),
       with_written_mutable(R"({"name":"n","status":"published_as_intermediate","created_at":null})")},
      {with_mutable(R"(["n","ready",null])"),
       with_written_mutable(R"({"name":"n","status":"ready","created_at":null})")},
      {with_mutable("{}"), "missing field `name`"},
      {with_mutable(R"({"name":"n"})"), "missing field `status`"},
      {with_mutable(R"(["n","ready"])"), "invalid length 2, expected struct MutableAudienceData with 3 elements"},
      {with_mutable(R"("n")"), "invalid type: string \"n\", expected struct MutableAudienceData"},
      {with_mutable(R"({"name":"n","status":"Ready"})"),
       "unknown variant `Ready`, expected one of `ready`, `published`, `published_as_intermediate`"},
      {with_mutable(R"({"name":"n","status":{"ready":1}})"), "invalid type: integer `1`, expected unit"},
      {with_mutable(R"({"name":"n","status":{}})"), "invalid value: map, expected map with a single key"},
      {with_mutable(R"({"name":"n","status":{"ready":null,"published":null}})"),
       "invalid value: map, expected map with a single key"},
      {with_mutable(R"({"name":"n","status":5})"), "invalid type: integer `5`, expected string or map"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip<Audience>(c.text), c.expected) << c.text;
}

// Covers the nested parts of a rulebased audience. Operators follow the same string or single-key
// map rule as a status and are case sensitive, so "AND" and "Union" are refused. Reading does not
// match values against the operator: not_empty keeps its list ["x"], and contains_any_of accepts
// an empty one. Combinators given as arrays need exactly three values, with a null for absent
// filters; two and four values fail with different messages.
TEST(AudienceDocument, FiltersAndCombinators) {
  // Shared result of an object input that omits values and an array input that passes null for
  // them; both must be written with an explicit null.
  const std::string empty_gender =
      R"({"boolean_op":"and","filters":[{"operator":"empty","attribute":"gender","values":null}]})";
  // An omitted list and an empty one stay distinct: a missing values member becomes null, while []
  // is written back as [].
  const Case cases[] = {
      {rule_based(R"("filters":{"filters":[],"boolean_op":"or"})"),
       written_rule_based(R"({"boolean_op":"or","filters":[]})", "null")},
      {rule_based(R"("filters":{"boolean_op":{"and":null},"filters":[{"attribute":"gender","operator":"empty"}]})"),
       written_rule_based(empty_gender, "null")},
      {rule_based(R"("filters":["and",[["empty","gender",null]]])"), written_rule_based(empty_gender, "null")},
      {rule_based(R"("filters":{"boolean_op":{"or":{}},)"
                  R"("filters":[{"operator":"contains_any_of","attribute":"","values":[]}]})"),
       written_rule_based(
           R"({"boolean_op":"or","filters":[{"operator":"contains_any_of","attribute":"","values":[]}]})", "null")},
      {rule_based(
           R"("filters":{"boolean_op":"and","filters":[{"operator":"not_empty","attribute":"a","values":["x"]}]})"),
       written_rule_based(R"({"boolean_op":"and","filters":[{"operator":"not_empty","attribute":"a","values":["x"]}]})",
                          "null")},
      {rule_based(R"("combine":[{"operator":"diff","source_ref":"ALL_PUBLISHER_USERS","x":1},["intersect","a",null]])"),
       written_rule_based("null", R"([{"operator":"diff","source_ref":"ALL_PUBLISHER_USERS","filters":null},)"
                                  R"({"operator":"intersect","source_ref":"a","filters":null}])")},
      {rule_based(R"("combine":[{"operator":"union","source_ref":"","filters":{"boolean_op":"or","filters":[]}}])"),
       written_rule_based("null",
                          R"([{"operator":"union","source_ref":"","filters":{"boolean_op":"or","filters":[]}}])")},
      {rule_based(R"("filters":{})"), "missing field `boolean_op`"},
      {rule_based(R"("filters":{"boolean_op":"or"})"), "missing field `filters`"},
      {rule_based(R"("filters":{"boolean_op":"AND","filters":[]})"), "unknown variant `AND`, expected `and` or `or`"},
      {rule_based(R"("filters":{"boolean_op":{},"filters":[]})"), "invalid value: map, expected map with a single key"},
      {rule_based(R"("filters":{"boolean_op":{"and":null,"or":null},"filters":[]})"),
       "invalid value: map, expected map with a single key"},
      {rule_based(R"("filters":{"boolean_op":{"and":1},"filters":[]})"), "invalid type: integer `1`, expected unit"},
      {rule_based(R"("filters":{"boolean_op":"and","filters":[{"operator":"has","attribute":"a"}]})"),
       "unknown variant `has`, expected one of `contains_any_of`, `contains_none_of`, `contains_all_of`, `empty`, "
       "`not_empty`"},
      {rule_based(R"("filters":{"boolean_op":"and","filters":[{"operator":"empty","attribute":"a","values":[1]}]})"),
       "invalid type: integer `1`, expected a string"},
      {rule_based(R"("combine":[{"operator":"diff","operator":"diff","source_ref":"a"}])"),
       "duplicate field `operator`"},
      {rule_based(R"("combine":[{}])"), "missing field `operator`"},
      {rule_based(R"("combine":[["intersect","a"]])"),
       "invalid length 2, expected struct AudienceCombinator with 3 elements"},
      {rule_based(R"("combine":[["intersect","a",null,null]])"), "invalid length 4, expected 3 elements in sequence"},
      {rule_based(R"("combine":{})"), "invalid type: map, expected a sequence"},
      {rule_based(R"("combine":[{"operator":"Union","source_ref":"a"}])"),
       "unknown variant `Union`, expected one of `intersect`, `union`, `diff`"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip<Audience>(c.text), c.expected) << c.text;
}

// The payload itself is read from the text, so its own failures have positions, unlike the
// buffered audience fields. That also changes the result for a surplus array value: the third
// value of ["t",[],[]] is reported as trailing characters at column 9, where it starts. The target
// is not looked up, so "nowhere" is accepted with an empty list. In the last case column 61 is the
// bracket that closes the audience list, not the faulty audience.
TEST(RequestedAudiencePayload, IsCarriedAsRead) {
  const Case cases[] = {
      {R"({"audiences":[],"x":{"y":[1]},"target_ref":"nowhere"})", R"({"target_ref":"nowhere","audiences":[]})"},
      {R"(["t",[{"kind":"advertiser","id":"a","audience_type":"t","mutable":{"name":"n","status":"ready"}}]])",
       R"({"target_ref":"t","audiences":[)" +
           with_written_mutable(R"({"name":"n","status":"ready","created_at":null})") + "]}"},
      {"{}", "missing field `target_ref` at line 1 column 2"},
      {R"({"target_ref":"t"})", "missing field `audiences` at line 1 column 18"},
      {R"({"target_ref":"t","audiences":[],"target_ref":"u"})", "duplicate field `target_ref` at line 1 column 45"},
      {R"(["t"])", "invalid length 1, expected struct RequestedAudiencePayload with 2 elements at line 1 column 5"},
      {R"(["t",[],[]])", "trailing characters at line 1 column 9"},
      {"null", "invalid type: null, expected struct RequestedAudiencePayload at line 1 column 4"},
      {R"({"target_ref":1,"audiences":[]})", "invalid type: integer `1`, expected a string at line 1 column 15"},
      // An audience failure ends the whole read, placed after the list.
      {R"({"target_ref":"t","audiences":[{"kind":"lookalike","id":"a"}]})",
       "missing field `source_ref` at line 1 column 61"},
  };
  // The nested audience is rewritten in its own canonical form as well, so an expectation must
  // spell out the nulls of both levels.
  for (const Case& c : cases) EXPECT_EQ(round_trip<RequestedAudiencePayload>(c.text), c.expected) << c.text;
}

}  // namespace
