// Reading from a buffered value: the same types, the buffered wording of failures.

#include <gtest/gtest.h>

#include <string>

#include "../support/json_cases.hpp"
#include "../support/json_fixtures.hpp"

namespace {

using tessel::testing::buffered_read_failure;
namespace json = tessel::json;

// Tests reading typed values from a buffered json::Content instead of directly from text. One test
// requires both routes to give the same value, whether the buffered value is borrowed or moved
// from; the other pins the exact failure messages through tables of cases.
struct Case {
  std::string text;
  // The whole failure message, or ok when the text must read.
  std::string expected;
};

template <class T>
void expect_buffered_reads(std::initializer_list<Case> cases) {
  // The input is added to a failed expectation, since the cases of a table share this one line.
  for (const Case& c : cases) EXPECT_EQ(buffered_read_failure<T>(c.text), c.expected) << c.text;
}

TEST(JsonBuffered, ReadsTheSameValuesAsTheText) {
  // The adjacent literals join into a single document; a comma between them would split it into
  // fragments that do not parse.
  const std::string documents[] = {
      R"({"record":{"zz":1,"port":80,"id":"r","items":[["a",null],{"name":"b","count":2}],"note":"n"},)"
      R"("numbers":{"i64":-3,"f64":1.5,"size":7},"colors":["red",{"blue":null}],)"
      R"("requests":[{"v0":{"name":"a"}},{"publish":["b",1]},"ping",{"ping":null}],)"
      R"("expression":{"or":[{"has":"x"},{"and":[]}]},"audiences":[{"id":"a","kind":"advertiser"}],)"
      R"("flags":[{"name":"F","details":{"value":"v","type":"PROPERTY"}},{"name":"G","details":7}],)"
      R"("dcrs":[{"id":"d","compute":{"v0":{"name":"c"}}},{"id":"e","compute":null}],)"
      R"("enclave":["id","",4294967295],"modelEvaluation":{"postScopeMerge":["JACCARD"],"preScopeMerge":[]},)"
      R"("format":{"EMAIL":null},"chain":{"value":1,"next":{"value":2,"next":null}}})",
  };
  for (const std::string& text : documents) {
    EXPECT_EQ(buffered_read_failure<fixture::Document>(text), "ok");
    // Both values are compared as written JSON, so a difference shows up as text.
    EXPECT_EQ(json::write(json::read<fixture::Document>(json::read<json::Content>(text))),
              json::write(json::read<fixture::Document>(text)));
    // A read that owns the value moves its strings out and reads the same.
    json::Content owned = json::read<json::Content>(text);
    // The copy has to be taken before the move below. Being const, it also makes the next read
    // borrow its strings instead of taking them.
    const json::Content kept = owned;
    EXPECT_EQ(json::write(json::read<fixture::Document>(std::move(owned))),
              json::write(json::read<fixture::Document>(kept)));
    // Neither the move out of the original nor the read from the copy may have changed the copy.
    EXPECT_EQ(kept, json::read<json::Content>(text));
  }
}

TEST(JsonBuffered, NamesWhatItFoundAsBufferedValues) {
  // A sequence fills the six fields by position, and its two length errors differ: seven elements
  // report the count alone, while one element names the struct. For the port, -1 is an integer out
  // of range and so an invalid value, but 1e20 is buffered as floating point and so an invalid
  // type. The repeated id is reported although port is missing too, so duplicates are found before
  // absent fields.
  expect_buffered_reads<fixture::Record>({
      {R"({"id":null,"port":1,"items":[]})", "invalid type: unit value, expected a string"},
      {R"(["a",1,null,[],true,null,7])", "invalid length 7, expected 6 elements in sequence"},
      {R"(["a"])", "invalid length 1, expected struct Record with 6 elements"},
      {R"({"id":"a","port":1e20,"items":[]})", "invalid type: floating point `100000000000000000000.0`, expected u32"},
      {R"({"id":"a","port":-1,"items":[]})", "invalid value: integer `-1`, expected u32"},
      {R"({"id":"a","port":"1","items":[]})", "invalid type: string \"1\", expected u32"},
      {R"({"id":"a","id":"b"})", "duplicate field `id`"},
      {R"({"id":"a"})", "missing field `port`"},
  });
  expect_buffered_reads<fixture::Single>({{R"(["a","b"])", "invalid length 2, expected 1 element in sequence"}});
  // A variant is a string or a map with exactly one key, so the empty map and the map with two
  // keys fail with the same message.
  expect_buffered_reads<fixture::Color>({
      {"3", "invalid type: integer `3`, expected string or map"},
      {"{}", "invalid value: map, expected map with a single key"},
      {R"({"red":null,"blue":null})", "invalid value: map, expected map with a single key"},
      {R"({"red":1})", "invalid type: integer `1`, expected unit"},
      // A buffered unit takes an empty object for null.
      {R"({"red":{}})", "ok"},
      {R"({"red":{"x":null}})", "invalid type: map, expected unit"},
      {R"("pink")", "unknown variant `pink`, expected one of `red`, `green`, `blue`"},
  });
  // The message depends on the shape of the variant's payload. An empty array is reported as a
  // unit value, as null is, but with the variant's name added. Publish takes two elements, so
  // three fail on length.
  expect_buffered_reads<fixture::Request>({
      {R"("v0")", "invalid type: unit variant, expected newtype variant"},
      {R"("raw")", "invalid type: unit variant, expected tuple variant"},
      {R"({"raw":null})", "invalid type: unit value, expected tuple variant"},
      {R"({"raw":[]})", "invalid type: unit value, expected tuple variant Request::Raw"},
      {R"({"publish":[]})", "invalid type: unit value, expected struct variant Request::Publish"},
      {R"({"publish":["a",1,2]})", "invalid length 3, expected fewer elements in array"},
      {R"({"publish":5})", "invalid type: integer `5`, expected struct variant"},
  });
  // A variant may be named by its position.
  expect_buffered_reads<fixture::Audience>({
      {R"({"kind":1,"id":"a","reach":2})", "ok"},
      {R"({"kind":2,"id":"a"})", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"({"kind":"x"})", "unknown variant `x`, expected `advertiser` or `lookalike`"},
      {R"({"kind":-1})", "invalid type: integer `-1`, expected variant identifier"},
      {R"(7)", "invalid type: integer `7`, expected internally tagged enum Audience"},
  });
}

}  // namespace
