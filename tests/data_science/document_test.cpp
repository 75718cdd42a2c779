// The version-tagged room and commit documents: envelopes, configurations of every
// version with their key sets and array forms, interactive rooms and commits.

#include <gtest/gtest.h>

#include <string>

#include "document_support.hpp"

namespace {

using namespace ds_test;

// The expected text is either the document as written back or the reader's error text, so one
// equality check covers success and refusal alike.
struct Case {
  std::string text;
  std::string expected;
};

const std::string config4 = object(keys_of(4));
const std::string config9 = object(keys_of(9));

// The kind comes last and closes its own braces before extra is added, so extra lands at the top
// level of the commit. It has to bring its own leading comma, because nothing is put between the
// two. Without extra the text is just what the writer gives back, so it serves as input and as
// expected output.
std::string commit_json(std::string_view id, std::string_view extra = "") {
  return R"({"id":")" + std::string(id) +
         R"(","name":"add","enclaveDataRoomId":"0a0b","historyPin":"not hex","kind":{"addComputation":{"node":)"
         R"({"id":"n","name":"N","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}},"analysts":["a@x.org"],)"
         R"("enclaveSpecifications":[]}})" +
         std::string(extra) + "}";
}

TEST(DataScienceEnvelope, RefusesUnknownTagsBareTagsAndSecondKeys) {
  // The list of tags is built from versions, so it follows that table. The first tag opens without
  // a separator and the others follow a comma.
  std::string expected_tags = "expected one of ";
  for (const int version : versions) expected_tags += (version == versions[0] ? "`" : ", `") + tag(version) + "`";
  const std::string past_latest = tag(ds::latest_version + 1);
  // Tags are matched exactly, so V4 is as unknown as v3. A known tag given as a bare string fails
  // differently, since the tag is recognised but carries no content. An object with two keys and
  // one with none end in the same text, for the envelope and for the room union inside it.
  const Case cases[] = {
      {"{\"" + past_latest + "\":{}}", "unknown variant `" + past_latest + "`, " + expected_tags},
      {R"({"v3":{}})", "unknown variant `v3`, " + expected_tags},
      {R"({"V4":{}})", "unknown variant `V4`, " + expected_tags},
      {R"("v4")", "invalid type: unit variant, expected newtype variant"},
      {"{\"v4\":{\"static\":" + config4 + "},\"v5\":{}}", "expected value"},
      {"{}", "expected value"},
      {"[]", "expected value"},
      {"null", "expected value"},
      {"", "EOF while parsing a value"},
      {static_room(4, config4) + " x", "trailing characters"},
      // The room union inside the envelope.
      {"{\"v9\":{\"static\":" + config9 + ",\"interactive\":{}}}", "expected value"},
      {R"({"v9":"static"})", "invalid type: unit variant, expected newtype variant"},
      {R"({"v9":{"Static":{}}})", "unknown variant `Static`, expected `static` or `interactive`"},
      {R"({"v9":{}})", "expected value"},
  };
  for (const Case& c : cases) EXPECT_EQ(room_outcome(c.text), c.expected) << c.text;
  EXPECT_EQ(room_outcome(" \n" + static_room(4, config4) + " \n"), static_room(4, config4));
  EXPECT_EQ(commit_outcome(R"({"v2":{}})"), "unknown variant `v2`, " + expected_tags);
  EXPECT_EQ(commit_outcome('"' + tag(ds::latest_version) + '"'),
            "invalid type: unit variant, expected newtype variant");
}

// Reading then writing a configuration of each version: the version's own keys in
// declaration order, whatever the input order; the keys of later versions dropped; every
// required key missing in turn refused; the two optional keys filled in.
TEST(DataScienceConfiguration, EachVersionKeepsItsOwnKeys) {
  for (const int version : versions) {
    const std::vector<Key> own = keys_of(version);
    // This relies on the latest version still having the required keys of the older ones: one that
    // a later version gave up would show here as a missing field.
    const std::vector<Key> all = keys_of(ds::latest_version);
    std::vector<Key> reversed(own.rbegin(), own.rend());
    reversed.push_back({"unknownKey", R"({"nested":[1,{"a":null}]})", 4});
    EXPECT_EQ(room_outcome(static_room(version, object(all))), static_room(version, object(own))) << version;
    EXPECT_EQ(room_outcome(static_room(version, object(reversed))), static_room(version, object(own))) << version;
    for (const Key& key : own) {
      const std::string text = static_room(version, object(own, key.name));
      if (key.name == "dcrSecretIdBase64" || key.name == "enableForceSparkValidation") {
        // The expected text is the full object with this one value swapped for its default, null
        // or false, which keeps the key in its declared place. The search needs the exact spelling
        // of name, colon and value without spaces; if it found nothing, replace would throw
        // std::out_of_range.
        std::string expected = object(own);
        const std::string present = '"' + std::string(key.name) + "\":" + std::string(key.value);
        expected.replace(expected.find(present), present.size(),
                         '"' + std::string(key.name) + "\":" + (key.name == "dcrSecretIdBase64" ? "null" : "false"));
        EXPECT_EQ(room_outcome(text), static_room(version, expected)) << version << " " << key.name;
      } else {
        EXPECT_EQ(room_outcome(text), "missing field `" + std::string(key.name) + "`") << version;
      }
    }
  }
  // Fixed counts for the table that the inputs and the expected outputs above both come from: 14
  // keys in v4, then one more at v5, at v7 and at v8.
  EXPECT_EQ(keys_of(4).size(), 14u);
  EXPECT_EQ(keys_of(5).size(), 15u);
  EXPECT_EQ(keys_of(7).size(), 16u);
  EXPECT_EQ(keys_of(8).size(), 17u);
}

TEST(DataScienceConfiguration, ArrayFormTakesExactlyTheVersionsValues) {
  for (const int version : versions) {
    const std::size_t keys = keys_of(version).size();
    // From v8 on the last value may be left off, so 16 of the 17 are enough. An absent
    // dcrSecretIdBase64 is forgiven in the object form but not here, where a value is known by its
    // position alone.
    const std::size_t shortest = version >= 8 ? 16 : keys;
    const std::string name = "struct DataScienceDataRoomConfigurationV" + std::to_string(version) + " with " +
                             std::to_string(keys) + " elements";
    // For v8 with 17 keys, 0 to 15 values are too few, 16 and 17 are read, and 18 is one too many.
    // For v4 with 14 keys, 13 is too few, 14 is read and 15 is too many. A surplus value is not a
    // length error: the reader has all it needs and finds more text where the array should close.
    for (std::size_t count = 0; count <= keys + 1; ++count) {
      const std::string outcome = room_outcome(static_room(version, array(count)));
      if (count < shortest) {
        EXPECT_EQ(outcome, "invalid length " + std::to_string(count) + ", expected " + name) << version;
      } else if (count > keys) {
        EXPECT_EQ(outcome, "trailing characters") << version;
      } else {
        std::vector<Key> expected = keys_of(version);
        if (count < keys) expected.back().value = "false";  // enableForceSparkValidation left out
        EXPECT_EQ(outcome, static_room(version, object(expected))) << version << " " << count;
      }
    }
  }
}

TEST(DataScienceConfiguration, NullAbsentAndRepeatedKeys) {
  // The value goes into the object as raw text, so it can carry more than a value: "a","id":5 for
  // the key id puts a second id right after the first. A key that v9 lacks would leave the
  // configuration unchanged.
  const auto with = [](std::string_view key, std::string_view value) {
    std::vector<Key> keys = keys_of(9);
    for (Key& k : keys) {
      if (k.name == key) k.value = value;
    }
    return static_room(9, object(keys));
  };
  // Null is a value for dcrSecretIdBase64 but not for enableForceSparkValidation, which takes its
  // default only when the key is absent. A repeat is refused even where the first value was null,
  // and before the second is looked at: the 5 for id is reported as a duplicate, not as a wrong
  // type. Of several missing keys the first in declaration order is named, so supplying id moves
  // the report on to title.
  const Case cases[] = {
      {with("dcrSecretIdBase64", "null"), with("dcrSecretIdBase64", "null")},
      {with("dcrSecretIdBase64", R"("")"), with("dcrSecretIdBase64", R"("")")},
      {with("enableForceSparkValidation", "null"), "invalid type: null, expected a boolean"},
      {with("enableAirlock", "null"), "invalid type: null, expected a boolean"},
      {with("enableDevelopment", R"("true")"), "invalid type: string \"true\", expected a boolean"},
      {with("title", "null"), "invalid type: null, expected a string"},
      {with("nodes", "{}"), "invalid type: map, expected a sequence"},
      {with("id", R"("a","id":5)"), "duplicate field `id`"},
      {with("dcrSecretIdBase64", R"(null,"dcrSecretIdBase64":"x")"), "duplicate field `dcrSecretIdBase64`"},
      {with("enableForceSparkValidation", R"(true,"enableForceSparkValidation":true)"),
       "duplicate field `enableForceSparkValidation`"},
      // A key in other letter case is another key: skipped, and the real one is missing.
      {with("id", R"("a","ID":"b")"), with("id", R"("a")")},
      {R"({"v9":{"static":{"ID":"b"}}})", "missing field `id`"},
      {R"({"v9":{"static":{"nodes":[],"enableAirlock":true}}})", "missing field `id`"},
      {R"({"v9":{"static":{"id":"a","nodes":[],"enableAirlock":true}}})", "missing field `title`"},
      {R"({"v9":{"static":"config"}})",
       "invalid type: string \"config\", expected struct DataScienceDataRoomConfigurationV9"},
      // An undeclared key still has to be well-formed JSON.
      {with("id", R"("a","comment":[1,)"), "expected value"},
      // Strings keep their escapes as the writer writes them.
      {with("title", R"("line\nbreak \u00e9 \/ \u0001")"), with("title", "\"line\\nbreak \xC3\xA9 / \\u0001\"")},
  };
  for (const Case& c : cases) EXPECT_EQ(room_outcome(c.text), c.expected) << c.text;
}

TEST(DataScienceRoom, InteractiveRoomsKeepTheirCommitsInOrder) {
  const std::string commits = "[" + commit_json("c1") + "," + commit_json("c2") + "," + commit_json("c3") + "]";
  const std::string interactive = R"({"v5":{"interactive":{"initialConfiguration":)" + object(keys_of(5)) +
                                  R"(,"commits":)" + commits + R"(,"enableAutomergeFeature":true}}})";
  const std::string empty = R"({"v5":{"interactive":{"initialConfiguration":)" + object(keys_of(5)) +
                            R"(,"commits":[],"enableAutomergeFeature":false}}})";
  // The three keys are all required, and so are the three values of the array form. A repeated
  // commits key is reported as soon as it is met, ahead of the missing initialConfiguration.
  const Case cases[] = {
      {interactive, interactive},
      {empty, empty},
      // Keys in another order, an unknown key, and the array form.
      {R"({"v5":{"interactive":{"enableAutomergeFeature":false,"x":1,"commits":[],"initialConfiguration":)" +
           object(keys_of(5)) + "}}}",
       empty},
      {R"({"v5":{"interactive":[)" + object(keys_of(5)) + ",[],false]}}", empty},
      {R"({"v5":{"interactive":[)" + object(keys_of(5)) + ",[]]}}",
       "invalid length 2, expected struct InteractiveDataScienceDataRoomV5 with 3 elements"},
      {R"({"v5":{"interactive":{"initialConfiguration":)" + object(keys_of(5)) + R"(,"commits":[]}}})",
       "missing field `enableAutomergeFeature`"},
      {R"({"v5":{"interactive":{"initialConfiguration":)" + object(keys_of(5)) + R"(,"enableAutomergeFeature":true}}})",
       "missing field `commits`"},
      {R"({"v5":{"interactive":{"commits":[],"commits":[]}}})", "duplicate field `commits`"},
      {R"({"v5":{"interactive":{"initialConfiguration":)" + object(keys_of(5)) +
           R"(,"commits":{},"enableAutomergeFeature":true}}})",
       "invalid type: map, expected a sequence"},
      {R"({"v5":{"interactive":{"initialConfiguration":)" + object(keys_of(5)) +
           R"(,"commits":[],"enableAutomergeFeature":1}}})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"v5":{"interactive":"x"}})", "invalid type: string \"x\", expected struct InteractiveDataScienceDataRoomV5"},
      // A v4 configuration lacks the switch that v5 requires.
      {R"({"v5":{"interactive":{"initialConfiguration":)" + object(keys_of(4)) +
           R"(,"commits":[],"enableAutomergeFeature":true}}})",
       "missing field `enableAllowEmptyFilesInValidation`"},
  };
  for (const Case& c : cases) EXPECT_EQ(room_outcome(c.text), c.expected) << c.text;
}

TEST(DataScienceCommit, ReadsFiveKeysAndOneKind) {
  const std::string commit = commit_json("c1");
  // The array form reads to the same commit as the object form, and raw given as [] is written
  // back as {}. Errors follow the order of the input: a kind with no key is refused before the
  // absent historyPin is noticed.
  const Case cases[] = {
      {R"({"v16":)" + commit + "}", R"({"v16":)" + commit + "}"},
      // An unknown key is dropped; the pin is not looked into.
      {R"({"v6":)" + commit_json("c1", R"(,"extra":{"a":[true]})") + "}", R"({"v6":)" + commit + "}"},
      {R"({"v9":["c1","add","0a0b","not hex",{"addComputation":[{"id":"n","name":"N","kind":{"leaf":{"isRequired":true,"kind":{"raw":[]}}}},["a@x.org"],[]]}]})",
       R"({"v9":)" + commit + "}"},
      {R"({"v11":["c1","add","0a0b","pin"]})",
       "invalid length 4, expected struct DataScienceCommitV11 with 5 elements"},
      {R"({"v9":{"name":"x"}})", "missing field `id`"},
      {R"({"v9":{"id":"c","id":"c"}})", "duplicate field `id`"},
      {R"({"v9":{"id":"c","name":"n","enclaveDataRoomId":"","kind":{}}})", "expected value"},
      {R"({"v9":{"id":"c","name":"n","enclaveDataRoomId":"","historyPin":null}})",
       "invalid type: null, expected a string"},
      {R"({"v9":{"id":"c","name":"n","enclaveDataRoomId":"","historyPin":"","kind":"addComputation"}})",
       "invalid type: unit variant, expected newtype variant"},
      {R"({"v9":{"id":"c","name":"n","enclaveDataRoomId":"","historyPin":"","kind":{"AddComputation":{}}}})",
       "unknown variant `AddComputation`, expected `addComputation`"},
      {R"({"v9":{"id":"c","name":"n","enclaveDataRoomId":"","historyPin":"","kind":{"addComputation":{"analysts":[]}}}})",
       "missing field `node`"},
      {R"({"v6":{"id":"c","name":"n","enclaveDataRoomId":"","historyPin":"","kind":{"addComputation":[)"
       R"({"id":"n","name":"N","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}}]}}})",
       "invalid length 1, expected struct AddComputationCommitV6 with 3 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(commit_outcome(c.text), c.expected) << c.text;
  // The kind object with a second key after "addComputation".
  const std::string second_kind = commit.substr(0, commit.size() - 2) + R"(,"other":1}})";
  EXPECT_EQ(commit_outcome(R"({"v9":)" + second_kind + "}"), "expected value");
}

// Each version's records carry its own names in the reader's texts.
TEST(DataScienceDocuments, EveryVersionNamesItsOwnTypes) {
  for (const int version : versions) {
    const std::string v = std::to_string(version);
    // Commits and rooms are named after their exact version, while the node and the added
    // computation are shared by a run of versions. In v7, for example, the commit is
    // DataScienceCommitV7 but the node inside it is NodeV6.
    const std::string family = version <= 5 ? "2" : version <= 8 ? "6" : "9";
    const std::string t = tag(version);
    EXPECT_EQ(commit_outcome("{\"" + t + "\":5}"), "invalid type: integer `5`, expected struct DataScienceCommitV" + v);
    EXPECT_EQ(commit_outcome("{\"" + t + "\":[]}"),
              "invalid length 0, expected struct DataScienceCommitV" + v + " with 5 elements");
    // The array form puts the kind fifth, and the four strings before it are accepted as they
    // stand, so the failure comes from the content of addComputation.
    EXPECT_EQ(commit_outcome("{\"" + t + R"(":["c","n","","",{"addComputation":true}]})"),
              "invalid type: boolean `true`, expected struct AddComputationCommitV" + family);
    // The outer brackets are the array form of addComputation and the inner ones its first value,
    // the node, which is then found with 0 of its 3 values.
    EXPECT_EQ(commit_outcome("{\"" + t + R"(":["c","n","","",{"addComputation":[[]]}]})"),
              "invalid length 0, expected struct NodeV" + family + " with 3 elements");
    EXPECT_EQ(room_outcome("{\"" + t + R"(":{"static":5}})"),
              "invalid type: integer `5`, expected struct DataScienceDataRoomConfigurationV" + v);
    EXPECT_EQ(room_outcome("{\"" + t + R"(":{"interactive":5}})"),
              "invalid type: integer `5`, expected struct InteractiveDataScienceDataRoomV" + v);
  }
}

}  // namespace
