// The v4 commit compiler: the modifications of a commit at the newest point and of one
// rebased on an older point, the pins it records, and its refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/commit_texts.hpp"
#include "tessel/data_science/engine/version_compiler.hpp"
#include "tessel/data_science/history/history_pin.hpp"
#include "tessel/error.hpp"
#include "tessel/util/hex.hpp"
#include "tessel/util/sha256.hpp"
#include "v4_support.hpp"

namespace {

using namespace ds_test;
using tessel::test::modifications;
using Compiler = ds::VersionCompiler<4>;

// Hex for the single byte 0xab, so the compiled commit holds "\xab" where the JSON holds "ab".
const std::string room_id = "ab";
// The pin of point 0, before any commit: the hash of the decoded room id alone, written as hex. It
// is computed from `room_id`, so it has to stay below it.
const std::string pin0 = tessel::util::hex_encode(tessel::util::sha256(tessel::util::hex_decode(room_id)));

// A compiled room without commits to start from: raw leaf "r", SQL node "q" reading it, "a" as
// analyst of "q" and "b" as data owner of "r". The tests rely on these four names.
ds::CompileContext<4> initial_context(bool interactive = true) {
  const std::string configuration = configuration_json(
      4, {{"nodes", json_list({raw_leaf("r"), sql_node("q", "x:r")})},
          {"participants", json_list({participant("a", {"analyst q"}), participant("b", {"dataOwner r"})})}});
  const std::string room = interactive ? R"({"interactive":{"initialConfiguration":)" + configuration +
                                             R"(,"commits":[],"enableAutomergeFeature":false}})"
                                       : R"({"static":)" + configuration + "}";
  return Compiler::compile_data_room(tessel::json::read<ds::Room<4>>(room)).context;
}

// `node` and `specifications` are inserted as raw JSON, while analysts are quoted here. Repeated
// analysts are kept, which the tests need, and a pin or room id that can't be decoded still gets
// through to the compiler.
ds::Commit<4> commit(const std::string& node, std::initializer_list<std::string> analysts, const std::string& pin,
                     const std::string& specifications = "[]", const std::string& id = room_id) {
  std::vector<std::string> quoted;
  for (const std::string& analyst : analysts) quoted.push_back('"' + analyst + '"');
  return tessel::json::read<ds::Commit<4>>(fmt::format(
      R"({{"id":"c","name":"C","enclaveDataRoomId":"{}","historyPin":"{}","kind":{{"addComputation":{{"node":{},"analysts":[{}],"enclaveSpecifications":{}}}}}}})",
      id, pin, node, fmt::join(quoted, ","), specifications));
}

const msg::ConfigurationElement& modified(const msg::ConfigurationCommit& commit, std::size_t index) {
  return tessel::test::modified_element(commit.modifications.at(index));
}

// What a participant of an interactive room gets before any role. The order counts, since the
// permission lists are compared as vectors.
const std::vector<std::string> interactive_base =
    joined(base_permissions, {"GenerateMergeSignature", "MergeConfigurationCommit"});

TEST(V4Commit, AtTheNewestPointAddsTheNodeAndNewAnalystsAndChangesKnownOnes) {
  // "a" is already in the room, "n" is new, and naming "n" twice shows how a repeated analyst is
  // treated.
  const auto compiled =
      Compiler::compile_commit(commit(sql_node("q1", "x:r"), {"a", "n", "n"}, pin0), initial_context());
  const msg::ConfigurationCommit& c = compiled.configuration_commit;
  // Additions come before changes, although "a" is listed before "n". The second "n" finds the
  // participant just added and so becomes a change.
  EXPECT_EQ(modifications(c),
            (std::vector<std::string>{"Add q1", "Add participant_n", "Change participant_a", "Change participant_n"}));
  EXPECT_EQ(permission_texts(modified(c, 1)), joined(interactive_base, {"Execute(q1)", "Result(q1)"}));
  // A change carries the participant's whole new list, not the difference: the earlier rights on
  // "q" are repeated before those on "q1".
  EXPECT_EQ(permission_texts(modified(c, 2)),
            joined(interactive_base, {"Execute(q)", "Result(q)", "Execute(q1)", "Result(q1)"}));
  EXPECT_EQ(permission_texts(modified(c, 3)),
            joined(interactive_base, {"Execute(q1)", "Result(q1)", "Execute(q1)", "Result(q1)"}));
  EXPECT_EQ(c.data_room_id, "\xab");
  EXPECT_EQ(tessel::util::hex_encode(c.data_room_history_pin), pin0);

  const auto& history = compiled.context.history;
  ASSERT_EQ(history.size(), 1u);
  // The new pin hashes the room id bytes followed by the hash of the encoded commit, so any change
  // in the encoding gives another pin.
  EXPECT_EQ(history[0].history_pin, tessel::util::sha256("\xab" + tessel::util::sha256(tessel::proto::encode(c))));
  EXPECT_EQ(ds::participant_at(compiled.context, 1, "n")->permissions.size(), 2u);
  EXPECT_TRUE(compiled.context.nodes.contains("q1"));
}

TEST(V4Commit, RebasedOnAnOlderPointBuildsPermissionsFromThatPoint) {
  // Both commits name `pin0`, but the second is compiled against the context the first left
  // behind. It is therefore based on a point older than the newest.
  auto first = Compiler::compile_commit(commit(sql_node("q1", "x:r"), {"a", "n"}, pin0), initial_context());
  const auto second = Compiler::compile_commit(commit(sql_node("q2", "x:r"), {"a", "n", "b"}, pin0), first.context);
  const msg::ConfigurationCommit& c = second.configuration_commit;
  // "n" is added a second time, because at point 0 it wasn't a participant. The list for "a"
  // likewise leaves out "q1", which it gained in the first commit.
  EXPECT_EQ(modifications(c),
            (std::vector<std::string>{"Add q2", "Add participant_n", "Change participant_a", "Change participant_b"}));
  // "n" took part only after point 0, "a" then had q alone, "b" its data owner role.
  EXPECT_EQ(permission_texts(modified(c, 1)), joined(interactive_base, {"Execute(q2)", "Result(q2)"}));
  EXPECT_EQ(permission_texts(modified(c, 2)),
            joined(interactive_base, {"Execute(q)", "Result(q)", "Execute(q2)", "Result(q2)"}));
  EXPECT_EQ(permission_texts(modified(c, 3)),
            joined(interactive_base, {"LeafCrud(r)", "Execute(r)", "Result(r)", "Execute(q2)", "Result(q2)"}));
  // The room's own state keeps everything gathered.
  EXPECT_EQ(second.context.participants.at(0).permissions.size(), 3u);
  ASSERT_EQ(second.context.history.size(), 2u);
  // The pin at point 2 hashes the room id and then the hash of each commit in order. It isn't
  // built from the pin before it, so all earlier commit hashes are needed to work it out.
  EXPECT_EQ(second.context.history[1].history_pin,
            tessel::util::sha256("\xab" + tessel::util::sha256(tessel::proto::encode(first.configuration_commit)) +
                                 tessel::util::sha256(tessel::proto::encode(c))));
}

TEST(V4Commit, CommitSpecificationsComeFirstAndServeTheNode) {
  const auto compiled =
      Compiler::compile_commit(commit(sql_node("q1", "x:r", "new"), {}, pin0,
                                      R"([{"id":"new","attestationProtoBase64":"AA==","workerProtocol":9}])"),
                               initial_context());
  // The specification has to precede the node that uses it. With no analysts given, no participant
  // is added or changed.
  EXPECT_EQ(modifications(compiled.configuration_commit), (std::vector<std::string>{"Add new", "Add q1"}));
  // "new/9" shows that the node took protocol 9 from the commit's own specification, one the room
  // didn't have before.
  EXPECT_EQ(describe(modified(compiled.configuration_commit, 1)), "q1 'q1_name' Zip new/9 <- r");
  EXPECT_EQ(compiled.context.enclave_specifications.at("new"), 9u);
}

TEST(V4Commit, AStaticRoomsContextTakesCommitsWithoutMergePermissions) {
  const auto compiled = Compiler::compile_commit(commit(sql_node("q1", "x:r"), {"a"}, pin0), initial_context(false));
  EXPECT_EQ(permission_texts(modified(compiled.configuration_commit, 1)),
            joined(base_permissions, {"Execute(q)", "Result(q)", "Execute(q1)", "Result(q1)"}));
}

TEST(V4Commit, RefusesPinsNodesAndIdsItCannotPlace) {
  // Leaves two points to choose from, `pin0` before "q1" and `pin1` after it, so that the same
  // node can be tried at the newest point and at an older one.
  const auto first = Compiler::compile_commit(commit(sql_node("q1", "x:r"), {}, pin0), initial_context()).context;
  const std::string pin1 = tessel::util::hex_encode(first.history.at(0).history_pin);
  // Cutting two digits or adding "00" still gives valid hex, of 31 or 33 bytes, that matches no
  // point; one extra digit already fails to decode. A known node id is "already exists" at the
  // newest point but a merge conflict at an older one, even for "r", which was there from the
  // start.
  const std::pair<ds::Commit<4>, const char*> cases[] = {
      {commit(sql_node("q2", ""), {}, pin0, "[]", "zz"),
       "Failed to decode enclave_data_room_id: Invalid character 'z' at position 0"},
      {commit(sql_node("q2", ""), {}, pin0 + "0"), "Failed to decode history_pin: Odd number of digits"},
      {commit(sql_node("q2", ""), {}, pin0.substr(2)), "History pin does not refer to an existing history"},
      {commit(sql_node("q2", ""), {}, pin0 + "00"), "History pin does not refer to an existing history"},
      {commit(sql_node("q2", ""), {}, pin0, "[]", "abcd"), "History pin does not refer to an existing history"},
      {commit(sql_node("q1", ""), {}, pin1), "Node with id q1 already exists"},
      {commit(sql_node("r", ""), {}, pin1), "Node with id r already exists"},
      {commit(sql_node("q1", ""), {}, pin0), "Merge conflict: Trying to add node that was added previously"},
      {commit(sql_node("r", ""), {}, pin0), "Merge conflict: Trying to add node that was added previously"},
      {commit(sql_node("q2", "x:zz"), {}, pin1), "No node found for 'zz'"},
      {commit(post_node("q2"), {}, pin1), "Post computation nodes no longer supported"},
  };
  for (const auto& [c, error] : cases) {
    try {
      Compiler::compile_commit(c, first);
      // Reached only if the compiler accepted the commit; it records the failure and the loop goes
      // on to the next case.
      ADD_FAILURE() << error;
    } catch (const tessel::CompileError& e) {
      EXPECT_EQ(e.message(), error);
    }
  }
  // A pin in capitals names the same point.
  std::string upper = pin1;
  // The cast to unsigned char is needed because `toupper` is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NO_THROW(Compiler::compile_commit(commit(sql_node("q2", ""), {}, upper), first));
}

}  // namespace
