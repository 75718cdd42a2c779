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
      // Fields that may be left out left out between keys in order, then such a field later, again,
      // or before a required one; keys and colons cut short or spaced where compact text has none.
      R"({"id":"a","port":1,"items":[],"note":"n"})",
      R"({"id":"a","port":1,"enabled":false,"note":"n","items":[]})",
      R"({"id":"a","port":1,"items":[],"note":"n","label":"l"})",
      R"({"id":"a","port":1,"note":"n","note":"m","items":[]})",
      R"({"id":"a","port":1,"items":[],"enabled":true,"items":[1]})",
      R"({"id":"a","port":1,"note":"n"})",
      R"({"id":"a","portx":1,"por":2,"port":3,"items":[],"notes":"x"})",
      R"({"id" :"a","port": 1,"items":[] ,"note":"n"})",
      R"({"id":"a","port":)",
      R"({"id":"a","port")",
      R"({"id":"a","port":1,"items":[],"note")",
      R"({"id":"a","port":1,"items":[],"note":)",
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
      // Names near a declared one, spaced or cut short where compact text has them whole.
      R"("pingx")",
      R"("pin")",
      R"("ping)",
      R"({"pingx":null})",
      R"({"v0x":{"name":"x"}})",
      R"({"v":{"name":"x"}})",
      R"({ "v0":{"name":"x"}})",
      R"({"v0" :{"name":"x"}})",
      R"({"ping":)",
      R"({"ping")",
      R"({"raw":[],"raw":[]})",
  });
  expect_same_paths<std::vector<fixture::Color>>({R"(["red","green",{"blue":null}])", R"(["reds"])", R"(["re"])",
                                                  R"([{"red" :null}])", R"([{"red":null,"x":1}])", R"(["blue)"});
  expect_same_paths<fixture::Expression>({R"({"or":[{"has":"a"},{"and":[{"has":"b"}]}]})", R"({"or":[{"has":1}]})"});
  expect_same_paths<std::vector<fixture::Audience>>(
      {R"([{"kind":"advertiser","id":"a"},{"id":"b","kind":"lookalike","reach":3}])", R"([{"kind":"other"}])"});
}

// Strings of every length up to past two blocks, with as many bytes after them, read whole.
TEST(JsonTextPath, ReadsStringsWhateverFollowsThem) {
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t after = 0; after <= 20; ++after) {
      std::string value;
      for (std::size_t i = 0; i < size; ++i) value.push_back(static_cast<char>('a' + i % 26));
      const std::string text = "[\"" + value + "\"" + std::string(after, ' ') + "]";
      EXPECT_EQ(json::read<std::vector<std::string>>(text), std::vector<std::string>{value}) << text;
      EXPECT_EQ(json::read<std::string>("\"" + value + "\"" + std::string(after, ' ')), value) << text;
    }
  }
}

}  // namespace
