// The upgrade to the latest version: each step's switches, the node family conversions, and the form of
// the room kept on the way.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "document_support.hpp"
#include "node_samples.hpp"
#include "tessel/data_science/dispatch.hpp"

namespace {

using namespace ds_test;

constexpr int latest = ds::latest_version;

// Takes a room from text to text through reading, upgrading and writing, so a comparison of the
// results also covers field order and number of fields, not just values.
std::string upgraded(std::string_view text) {
  return ds::serialize_data_room(ds::upgrade_data_room_to_latest_versioned(ds::deserialize_data_room(text)));
}

// A configuration of `version` with the given nodes and with every switch of the key
// table set to `switches`.
std::string configuration(int version, std::string_view nodes, std::string_view switches) {
  // Starts from the key table of the version, so the object has just the keys that version knows.
  // Switches are recognised by their table value "true", not by name; a key with another value
  // keeps it.
  std::vector<Key> keys = keys_of(version);
  for (Key& key : keys) {
    if (key.name == "nodes") key.value = nodes;
    if (key.value == "true") key.value = switches;
  }
  return object(keys);
}

// The configuration expected after an upgrade. The three switches that steps add or reset are
// given one by one, since their result depends on the starting version; the others take
// `switches`.
std::string latest_configuration(std::string_view nodes, std::string_view switches, std::string_view allow_empty_files,
                                 std::string_view airlock, std::string_view force_spark) {
  std::vector<Key> keys = keys_of(latest);
  for (Key& key : keys) {
    if (key.name == "nodes") key.value = nodes;
    if (key.value == "true") key.value = switches;
    // The named switches are set after the general replacement. The other way round, an override
    // of "true" would be replaced again whenever `switches` is "false".
    if (key.name == "enableAllowEmptyFilesInValidation") key.value = allow_empty_files;
    if (key.name == "enableAirlock") key.value = airlock;
    if (key.name == "enableForceSparkValidation") key.value = force_spark;
  }
  return object(keys);
}

// `language` goes in as raw JSON, since its form differs between versions: a quoted name such as
// "r", or an object holding the `python` settings.
std::string scripting(std::string_view language) {
  return computation(
      "scripting",
      R"({"staticContentSpecificationId":"c","scriptingSpecificationId":"s","scriptingLanguage":)" +
          std::string(language) +
          R"(,"output":"/o","mainScript":{"name":"m","content":"x"},"additionalScripts":[],"dependencies":["l"],"enableLogsOnError":false,"enableLogsOnSuccess":true,"minimumContainerMemorySize":64})");
}

// One node of every kind that node family V2 has; all of them come through unchanged.
const std::string v2_nodes = "[" + leaf(R"({"raw":{}})") + "," + computation("sql", sql) + "," +
                             computation("sqlite", sqlite) + "," + scripting(R"("r")") + "," +
                             computation("syntheticData", synthetic) + "," + computation("s3Sink", s3_sink) + "," +
                             computation("match", match) + "," + computation("post", post) + "]";

TEST(DataScienceUpgrade, SwitchesOfEachStep) {
  // `version` is where the room starts; the other fields are what the three switches should be in
  // the latest version when all switches of the starting version were on.
  struct Case {
    int version;
    std::string_view allow_empty_files, airlock, force_spark;
  };
  // New switches come in false; v5 to v6 also turns `enableAllowEmptyFilesInValidation`
  // false whatever it was; every other value travels unchanged.
  const Case cases[] = {
      {4, "false", "false", "false"}, {5, "false", "false", "false"}, {6, "true", "true", "false"},
      {7, "true", "true", "false"},   {8, "true", "true", "true"},    {9, "true", "true", "true"},
      {12, "true", "true", "true"},   {15, "true", "true", "true"},   {latest, "true", "true", "true"},
  };
  // From version 5, `allow_empty_files` was on but the step to 6 turns it off, and the other two
  // come in as false. From 6 the first two stay true and only `force_spark` is new. From 8 on all
  // three are already there and travel as they are.
  for (const Case& c : cases) {
    // Rooms from version 9 on carry a scripting node already in the newer object form, with an
    // environment id set, to show that the later steps leave it alone. Rooms up to 8 have no nodes
    // here, as that form belongs to the later family.
    const std::string nodes =
        c.version <= 8 ? "[]" : "[" + scripting(R"({"python":{"customVirtualEnvironmentId":"e"}})") + "]";
    EXPECT_EQ(upgraded(static_room(c.version, configuration(c.version, nodes, "true"))),
              static_room(latest, latest_configuration(nodes, "true", c.allow_empty_files, c.airlock, c.force_spark)))
        << c.version;
    // With all switches off, the three named ones are false from any starting version, so no step
    // may turn a switch on.
    EXPECT_EQ(upgraded(static_room(c.version, configuration(c.version, nodes, "false"))),
              static_room(latest, latest_configuration(nodes, "false", "false", "false", "false")))
        << c.version;
  }
}

TEST(DataScienceUpgrade, NodesOfEveryKindChangeFamilyUnchanged) {
  // These two kinds are kept apart from `v2_nodes` because the older family lacks them; they enter
  // at version 7, while the shared kinds are tried from 4 and 6.
  const std::string v6_only =
      "[" + computation("preview", preview) + "," + computation("datasetSink", dataset_sink) + "]";
  // One expected text serves both starting versions: with the switches off, the rooms from 4 and 6
  // have to end up identical.
  const std::string expected_v2 = latest_configuration(v2_nodes, "false", "false", "false", "false");
  EXPECT_EQ(upgraded(static_room(4, configuration(4, v2_nodes, "false"))), static_room(latest, expected_v2));
  EXPECT_EQ(upgraded(static_room(6, configuration(6, v2_nodes, "false"))), static_room(latest, expected_v2));
  EXPECT_EQ(upgraded(static_room(7, configuration(7, v6_only, "false"))),
            static_room(latest, latest_configuration(v6_only, "false", "false", "false", "false")));
}

TEST(DataScienceUpgrade, NodesTakeTheNewFormsOfFamilyV9) {
  const std::string aws = R"({"aws":{"objectKey":"k","bucket":"b","region":"r"}})";
  const auto import_connector = [&] {
    return computation("importConnector",
                       R"({"kind":)" + aws + R"(,"credentialsDependency":"c","specificationId":"s"})");
  };
  // `credentials` is raw JSON because this field changes form on the way, from a plain string to
  // an object. The import connector's counterpart stays a string, so its helper takes no argument.
  const auto export_connector = [&](std::string_view credentials) {
    return computation("exportConnector",
                       R"({"kind":)" + aws + R"(,"credentialsDependency":)" + std::string(credentials) +
                           R"(,"specificationId":"s","dependency":{"name":"d","exportType":{"zipSingleFile":"f"}}})");
  };
  struct Case {
    std::string v8_node;
    std::string v9_node;
  };
  // Two forms change: "python" becomes an object whose environment id is null, and the export
  // credentials "c" become `{"user":"c"}`. The other pairs are equal on both sides and guard
  // against converting too much, such as wrapping "r" or the import credentials.
  const Case cases[] = {
      {scripting(R"("python")"), scripting(R"({"python":{"customVirtualEnvironmentId":null}})")},
      {scripting(R"("r")"), scripting(R"("r")")},
      {import_connector(), import_connector()},
      {export_connector(R"("c")"), export_connector(R"({"user":"c"})")},
      {computation("preview", preview), computation("preview", preview)},
      {computation("datasetSink", dataset_sink), computation("datasetSink", dataset_sink)},
  };
  // Each node travels in a room of its own, so a failure points to the one conversion that went
  // wrong.
  for (const Case& c : cases) {
    EXPECT_EQ(upgraded(static_room(8, configuration(8, "[" + c.v8_node + "]", "false"))),
              static_room(latest, latest_configuration("[" + c.v9_node + "]", "false", "false", "false", "false")))
        << c.v8_node;
  }
}

TEST(DataScienceUpgrade, InteractiveRoomsKeepTheirCommitsInOrder) {
  // The id is repeated inside the history pin, "pin 1" for commit "1", so swapped commits or pins
  // attached to the wrong commit show up in the comparison. The pin isn't hex; the upgrade carries
  // it as plain text.
  const auto commit = [](std::string_view id, const std::string& node) {
    return R"({"id":")" + std::string(id) + R"(","name":"c","enclaveDataRoomId":"00ff","historyPin":"pin )" +
           std::string(id) + R"(","kind":{"addComputation":{"node":)" + node +
           R"(,"analysts":["a@x.org","b@x.org"],"enclaveSpecifications":[{"id":"e","attestationProtoBase64":"","workerProtocol":7}]}}})";
  };
  const auto interactive = [](int version, const std::string& configuration, const std::string& commits) {
    return "{\"" + tag(version) + R"(":{"interactive":{"initialConfiguration":)" + configuration + R"(,"commits":[)" +
           commits + R"(],"enableAutomergeFeature":true}}})";
  };
  // The first commit holds a node that changes form, the second and third hold nodes that don't,
  // so the conversion has to reach into commits and still keep the order.
  const std::string v8_commits = commit("1", scripting(R"("python")")) + "," + commit("2", computation("sql", sql)) +
                                 "," + commit("3", scripting(R"("r")"));
  const std::string v9_commits = commit("1", scripting(R"({"python":{"customVirtualEnvironmentId":null}})")) + "," +
                                 commit("2", computation("sql", sql)) + "," + commit("3", scripting(R"("r")"));
  // Starting from 4 and from 8 gives the same commits but different switches: the steps act on the
  // initial configuration just as they do in a static room.
  EXPECT_EQ(upgraded(interactive(4, configuration(4, "[]", "true"), v8_commits)),
            interactive(latest, latest_configuration("[]", "true", "false", "false", "false"), v9_commits));
  EXPECT_EQ(upgraded(interactive(8, configuration(8, "[]", "true"), v8_commits)),
            interactive(latest, latest_configuration("[]", "true", "true", "true", "true"), v9_commits));
  EXPECT_EQ(upgraded(interactive(13, configuration(13, "[]", "false"), "")),
            interactive(latest, latest_configuration("[]", "false", "false", "false", "false"), ""));
}

TEST(DataScienceUpgrade, LatestRoomComesBackUnchanged) {
  // Compares the documents themselves rather than their texts: a room already at the latest
  // version has to come out equal to what went in.
  const ds::DataScienceDataRoom room = ds::deserialize_data_room(
      static_room(latest, configuration(latest, "[" + computation("sql", sql) + "]", "true")));
  EXPECT_EQ(ds::upgrade_data_room_to_latest_versioned(room), room);
}

}  // namespace
