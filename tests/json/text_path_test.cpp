// The typed text path and the visitor path over the same text: the same values, and the same
// failure texts at the same positions, for every kind of type the typed path reads itself.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../support/json_fixtures.hpp"
#include "tessel/json/json.hpp"
#include "tessel/json/text_reader.hpp"

namespace {

namespace json = tessel::json;

// What reading `text` as T gives: the value written back, or the failure's short form.
template <class T>
std::string outcome(std::string_view text, json::ReadText read) {
  try {
    T value{};
    json::read_document(text, read, &value);
    return json::write(value);
  } catch (const json::ReadError& error) {
    return error.message();
  }
}

template <class T>
void expect_same_paths(const std::vector<std::string>& texts) {
  const json::ReadText visitors = [](json::TextReader& reader, void* out) { json::read_into<T>(reader, out); };
  for (const std::string& text : texts) {
    EXPECT_EQ(outcome<T>(text, &json::read_text_into<T>), outcome<T>(text, visitors)) << text;
  }
}

TEST(JsonTextPath, ReadsRecordsAndArraysAsTheVisitorsDo) {
  expect_same_paths<fixture::Record>({
      R"({"id":"a","port":1,"label":"l","items":[{"name":"x","count":2}],"enabled":false,"note":"n"})",
      R"({"zzz":{"deep":[1,{"a":"}"}]},"items":[{"other":1,"name":"x"}],"port":2,"id":"b"})",
      R"(["a",1,null,[["x",5]],false,"n"])",
      "{\"id\":\"a\",\n \"port\":1,\n \"port\" : 2}",
      R"({"id":"a","port":1,"items":[]})",
      R"({"id":"a","port":1})",
      R"({"items":[],"id":"a"})",
      R"(["a"])",
      R"(["a",1,null,[]])",
      R"(["a",1,null,[],true,null,7])",
      R"({"id":"a","port":1,"items":[{"name":"x","count":"7"}]})",
      R"({"id":"a","port":-1,"items":[]})",
      R"({"id":"a","port":1,"items":[],})",
      R"({"id":"a","port":1,"items":[1,]})",
      R"({"id":"a" "port":1})",
      R"({"id":"a","port":1,"items":[] )",
      R"({"id":"a",7:1})",
      R"({"id":"a","port":1,"items":{}})",
      R"({"id":"caf\u00e9\n","port":1,"items":[],"label":"\ud83d\ude00"})",
      "null",
      "[]",
      "{",
      // Keys out of declaration order, escaped, near a declared key, repeated, cut short.
      R"({"port":1,"id":"a","port":2})",
      R"({"\u0069d":"a","port":1,"items":[]})",
      R"({"id":"a","p\u006frt":1,"items":[]})",
      R"({"idx":"a","i":"b","id":"c","port":1,"items":[],"enabled":true,"notes":1,"note":"n"})",
      R"({"id":"a","id":"b"})",
      // Every field in order and then one again; an undeclared or a later key after the first.
      R"({"id":"a","port":1,"label":"l","items":[],"enabled":true,"note":"n","id":"b"})",
      R"({"id":"a","port":1,"label":"l","items":[],"enabled":true,"note":"n","x":1})",
      R"({"id":"a","x":1,"port":1,"items":[]})",
      R"({"id":"a","items":[],"port":1,"port":2})",
      "{\"id\" : \"a\" , \"port\"\n:1, \"items\" :[ ] }",
      R"({"id")",
      R"({"id":"a","po)",
      R"({"id":"a","port)",
  });
  expect_same_paths<std::vector<std::vector<std::string>>>({R"([["a"],[],["b","c"]])", R"([["a"],"b"])", "[[", "[1]"});
}

TEST(JsonTextPath, ReadsExternallyTaggedEnumerationsAsTheVisitorsDo) {
  expect_same_paths<fixture::Request>({
      R"({"v0":{"name":"x","count":1}})",
      R"({"publish":{"name":"x"}})",
      R"({"publish":["x",2]})",
      R"("ping")",
      R"({"ping":null})",
      R"({"ping":{}})",
      R"({"raw":[]})",
      R"({"raw":[1]})",
      R"("v0")",
      R"("raw")",
      R"("publish")",
      R"({"nope":1})",
      R"({"v0":{"name":"x"},"v0":{}})",
      R"({"v0":{"name":"x"})",
      R"({"v0" 1})",
      "7",
      "",
  });
  expect_same_paths<fixture::Expression>({R"({"or":[{"has":"a"},{"and":[{"has":"b"}]}]})", R"({"or":[{"has":1}]})"});
  expect_same_paths<std::vector<fixture::Audience>>(
      {R"([{"kind":"advertiser","id":"a"},{"id":"b","kind":"lookalike","reach":3}])", R"([{"kind":"other"}])"});
}

}  // namespace
