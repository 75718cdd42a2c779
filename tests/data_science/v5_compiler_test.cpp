// v5 compiles as v4 does, but for the validation script of table leaves (generator v3).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tessel/data_science/engine/version_compiler.hpp"
#include "tessel/error.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/resources/resources.hpp"
#include "v4_support.hpp"

namespace {

using namespace ds_test;

// The elements or the refusal of one node.
struct Outcome {
  // Elements made before a refusal stay in this list, so two outcomes are equal only if both
  // stopped at the same point with the same message.
  Elements elements;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

template <class Compile>
Outcome outcome(Compile compile, const std::string& node) {
  Outcome result;
  try {
    // compile fills result.elements through a reference, so elements added before a throw are
    // kept. Only CompileError is caught; another exception leaves the function and fails the test.
    compile(read_node(node), result.elements, room_protocols, room_nodes);
  } catch (const tessel::CompileError& error) {
    result.error = error.message();
  }
  return result;
}

TEST(V5NodeCompiler, EveryNodeCompilesAsInV4) {
  // nope is no id of room_protocols and zz no node of room_nodes, so the list covers unknown names
  // beside ordinary nodes. The one table leaf names such an unknown specification; a valid one
  // belongs to the next test, as its script differs between the versions.
  const std::string nodes[] = {
      raw_leaf("r"),
      sql_node("q", "x:t,y:m"),
      sqlite_node("q", "x:u"),
      scripting_node("q", "python", R"(["t","p"])", R"([{"name":"a","content":"A"}])"),
      scripting_node("q", "r", "[]"),
      synthetic_node("q", "t"),
      s3_sink_node("q", "r", "t", "", "Gcs"),
      match_node("q", R"(["t","u"])"),
      table_leaf("q", "nope"),
      sql_node("q", "x:zz"),
      sqlite_node("q", "", "static", "nope"),
      scripting_node("q", "python", R"(["zz"])"),
      synthetic_node("q", "r", "[]", "static", "nope"),
      s3_sink_node("q", "r", "t", ""),
      match_node("q", "[]", "not json"),
      post_node("q"),
  };
  for (const std::string& node : nodes) {
    const Outcome v4 = outcome(compile_node<4>, node);
    // Holds for refusals as for elements: a node that both versions refuse with the same text
    // passes. The node's JSON is printed on a difference.
    EXPECT_EQ(outcome(compile_node<5>, node), v4) << node;
  }
}

TEST(V5NodeCompiler, TableLeavesCarryTheValidationScriptOfGeneratorThree) {
  const Outcome v4 = outcome(compile_node<4>, table_leaf("t"));
  Outcome v5 = outcome(compile_node<5>, table_leaf("t"));
  ASSERT_EQ(v5.elements.size(), 7u);
  EXPECT_EQ(static_file(element_with_id(v5.elements, "__validation_script")),
            tessel::resources::get("validation/v3/run_validation.py"));
  EXPECT_NE(static_file(element_with_id(v5.elements, "__validation_script")),
            static_file(element_with_id(v4.elements, "__validation_script")));
  // The script is the one difference allowed. With element 1 taken from v4, equality of the whole
  // outcomes shows that the script stands at that place and that the other six elements and the
  // error agree.
  v5.elements.at(1) = v4.elements.at(1);
  EXPECT_EQ(v5, v4);
}

TEST(V5Configuration, CompilesAsV4AndIgnoresTheEmptyFilesSwitch) {
  const auto room = [](int version, const char* allow_empty) {
    std::string configuration = configuration_json(
        version, {{"nodes", json_list({raw_leaf("r"), sql_node("q", "x:r"), match_node("m", R"(["r"])")})},
                  {"participants", json_list({participant("u", {"dataOwner r", "analyst m"})})}});
    // Version 4 has no such key, so allow_empty counts for 5 alone. The search needs the exact
    // "key":value text that configuration_json writes without spaces; if it were not found,
    // replace would throw std::out_of_range.
    if (version == 5) {
      const std::string key = R"("enableAllowEmptyFilesInValidation":false)";
      configuration.replace(configuration.find(key), key.size(),
                            std::string(R"("enableAllowEmptyFilesInValidation":)") + allow_empty);
    }
    return R"({"static":)" + configuration + "}";
  };
  const auto v4 = ds::VersionCompiler<4>::compile_data_room(tessel::json::read<ds::Room<4>>(room(4, "")));
  const auto v5 = ds::VersionCompiler<5>::compile_data_room(tessel::json::read<ds::Room<5>>(room(5, "false")));
  const auto v5_allowing = ds::VersionCompiler<5>::compile_data_room(tessel::json::read<ds::Room<5>>(room(5, "true")));
  // The room has a raw leaf and no table leaf, so no validation script can set the two versions
  // apart.
  EXPECT_EQ(v5.data_room, v4.data_room);
  EXPECT_EQ(v5_allowing.data_room, v5.data_room);
  EXPECT_EQ(v5_allowing.context, v5.context);
}

// A room written into storage as its elements are made has the bytes of its whole DataRoom message (user
// permissions of every role included), the once-per-room validation scripts written once, before the first table's
// validation.
TEST(V5Configuration, EncodesAsItCompiles) {
  const std::string configuration =
      configuration_json(5, {{"nodes", json_list({table_leaf("a"), sql_node("q", "x:a"), table_leaf("b")})},
                             {"participants", json_list({participant("u", {"dataOwner a", "dataOwner b", "analyst q"}),
                                                         participant("m", {"manager", "analyst a", "dataOwner b"})})}});
  // The same configuration goes through both forms of a room: static, and interactive with an
  // empty list of commits.
  for (const std::string& room :
       {R"({"static":)" + configuration + "}", R"({"interactive":{"initialConfiguration":)" + configuration +
                                                   R"(,"commits":[],"enableAutomergeFeature":true}})"}) {
    const auto compiled = ds::VersionCompiler<5>::compile_data_room(tessel::json::read<ds::Room<5>>(room));
    tessel::proto::StringStorage storage;
    const auto encoded = ds::VersionCompiler<5>::encode_data_room(tessel::json::read<ds::Room<5>>(room), storage);
    // The expected bytes are the finished message with its length in front, so the encoder must
    // have written that length to the storage too.
    EXPECT_EQ(storage.bytes, tessel::proto::encode_length_delimited(compiled.data_room));
    EXPECT_EQ(encoded.context, compiled.context);
    // Tables a and b share one script element, so two leaves still count 1.
    EXPECT_EQ(std::ranges::count(compiled.data_room.initial_configuration->elements, std::string("__validation_script"),
                                 &tessel::messages::ConfigurationElement::id),
              1);
  }
}

}  // namespace
