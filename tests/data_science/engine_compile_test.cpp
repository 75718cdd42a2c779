/*
 * Follows a room through the compile engine, from its configuration to the commits applied on top.
 * Compiling a configuration gives the data room message and a context holding participants, nodes,
 * enclave specifications and history. Compiling a commit takes such a context and gives the commit
 * message with the context for the next commit, so commits have to be compiled in order, each from
 * the context before it. The history pin of a commit decides its path: the newest point is
 * extended directly, while an older one is merged. Much of the checking is about that difference,
 * the order of refusals, and contexts staying unchanged for their holder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/commit_texts.hpp"
#include "engine_fake_version.hpp"
#include "tessel/data_science/history/history_pin.hpp"
#include "tessel/util/sha256.hpp"

namespace tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::vector<std::string> ids(const std::vector<msg::ConfigurationElement>& elements) {
  std::vector<std::string> out;
  for (const auto& element : elements) out.push_back(element.id);
  return out;
}

// The compute node ids that a user permission element grants execution of.
std::vector<std::string> executes(const msg::ConfigurationElement& element) {
  std::vector<std::string> out;
  for (const auto& permission : std::get<msg::UserPermission>(element.element).permissions) {
    // Other kinds of permission are passed over, while order and repeats are kept, so a node
    // granted twice is listed twice.
    if (const auto* execute = std::get_if<msg::ExecuteComputePermission>(&permission.permission)) {
      out.push_back(execute->compute_node_id);
    }
  }
  return out;
}

TEST(EngineConfiguration, ElementsComeInFourRunsAndTheContextStartsTheHistory) {
  Configuration configuration = small_configuration();
  configuration.nodes.push_back(sql_node("query", "spec"));
  configuration.participants.push_back(analyst_of("analyst@x", "query"));
  configuration.enable_development = true;
  const auto [room, context] = compile_configuration(configuration, true);

  EXPECT_EQ(room.id, "room");
  EXPECT_EQ(room.name, "Room");
  EXPECT_EQ(room.description, "A room");
  EXPECT_TRUE(std::holds_alternative<msg::AffectedDataOwnersApprovePolicy>(room.governance_protocol->policy));
  const auto& elements = room.initial_configuration->elements;
  // Specifications come first, then nodes, the authentication method and the participants. Other
  // tests here reach into elements by index and depend on this order.
  EXPECT_THAT(ids(elements), ElementsAre("spec", "leaf", "query", "authentication_method", "participant_owner@x",
                                         "participant_analyst@x"));
  EXPECT_EQ(std::get<msg::UserPermission>(elements[5].element).permissions.size(), 11u);  // 10 base + the role

  // The context keeps participants in a form of its own, so they are converted back before they
  // can be compared with the configuration.
  std::vector<ds::Participant> participants;
  for (const ds::ContextParticipant& participant : context.participants)
    participants.push_back(ds::to_participant(participant));
  EXPECT_THAT(participants, ElementsAreArray(configuration.participants));
  EXPECT_THAT(context.history, IsEmpty());
  EXPECT_EQ(context.nodes.size(), 2u);
  EXPECT_EQ(context.enclave_specifications, (ds::EnclaveSpecificationMap{{"spec", 7}}));
  EXPECT_EQ(context.timelines.size(), 2u);
  EXPECT_TRUE(context.enable_development);
  EXPECT_TRUE(context.interactive);
}

TEST(EngineConfiguration, StaticAndInteractiveDifferInThePolicyAndTheMergePermissions) {
  const auto interactive = compile_configuration(small_configuration(), true);
  auto as_static = compile_configuration(small_configuration(), false);
  EXPECT_TRUE(std::holds_alternative<msg::StaticDataRoomPolicy>(as_static.data_room.governance_protocol->policy));
  EXPECT_FALSE(as_static.context.interactive);

  auto& permissions =
      std::get<msg::UserPermission>(as_static.data_room.initial_configuration->elements.back().element).permissions;
  // The static room is edited into the interactive one: the two merge permissions go in at index
  // 7, behind the seven base kinds and ahead of the role's own permission, and the policy is
  // replaced below. Full equality then shows that nothing else differs.
  permissions.insert(permissions.begin() + 7,
                     {{msg::GenerateMergeSignaturePermission{}}, {msg::MergeConfigurationCommitPermission{}}});
  as_static.data_room.governance_protocol = interactive.data_room.governance_protocol;
  EXPECT_EQ(as_static.data_room, interactive.data_room);
}

TEST(EngineConfiguration, TheAuthenticationMethodCarriesTheCertificateAndTheDecodedSecret) {
  const auto method_of = [](std::optional<std::string> secret) {
    Configuration configuration = small_configuration();
    configuration.dcr_secret_id_base64 = std::move(secret);
    const auto room = compile_configuration(configuration, false).data_room;
    // Index 2 is the authentication method, behind the one specification and the one node of the
    // small configuration.
    return std::get<msg::AuthenticationMethod>(room.initial_configuration->elements[2].element);
  };
  const auto without = method_of(std::nullopt);
  EXPECT_EQ(without.lumq_pki, msg::PkiPolicy{"PEM"});
  EXPECT_FALSE(without.personal_pki.has_value());
  EXPECT_FALSE(without.dcr_secret.has_value());
  EXPECT_EQ(method_of("").dcr_secret, msg::DcrSecretPolicy{""});
  // The four characters AQI= decode to the two bytes 1 and 2, so the policy holds decoded bytes
  // and not the base64 text.
  EXPECT_EQ(method_of("AQI=").dcr_secret, msg::DcrSecretPolicy{"\x01\x02"});
}

// Each pair of faults below is made in one configuration, and the text that comes out belongs to
// the earlier stage. A bad participant gives way to a bad secret, that to a bad node, and that to
// a bad specification. The byte numbers in the texts are the character codes of the bad input, 33
// for ! and 42 for *.
TEST(EngineConfiguration, FailuresAreReportedInTheOrderSpecificationsNodesSecretParticipants) {
  const auto failure = [](auto change) {
    Configuration configuration = small_configuration();
    change(configuration);
    return message_of<CompileError>([&] { compile_configuration(configuration, false); });
  };
  const auto bad_secret = [](Configuration& c) { c.dcr_secret_id_base64 = "!"; };
  const auto bad_node = [](Configuration& c) { c.nodes.push_back(sql_node("query", "missing")); };
  const auto bad_participant = [](Configuration& c) { c.participants.push_back(analyst_of("u", "nothing")); };
  const auto bad_specification = [](Configuration& c) { c.enclave_specifications[0].attestation_proto_base64 = "*"; };

  EXPECT_EQ(failure(bad_participant), "No node found for 'nothing'");
  EXPECT_EQ(failure([&](Configuration& c) { bad_participant(c), bad_secret(c); }),
            "Failed to decode dcr secret id: Invalid byte 33, offset 0.");
  EXPECT_EQ(failure([&](Configuration& c) { bad_secret(c), bad_node(c); }),
            "No enclave specification found for 'missing'");
  EXPECT_EQ(failure([&](Configuration& c) { bad_node(c), bad_specification(c); }),
            "Failed to decode base64 attestation spec 'spec': Invalid byte 42, offset 0.");
}

TEST(EngineConfiguration, ForceSparkValidationReachesTheConfigurationNodesOnly) {
  Configuration configuration = small_configuration();
  configuration.enable_force_spark_validation = true;
  auto [room, context] = compile_configuration(configuration, true);
  EXPECT_EQ(std::get<msg::ComputeNode>(room.initial_configuration->elements[1].element).node_name, "leaf name (spark)");
  // The commit starts from the context of the room that forced validation, yet its node keeps the
  // plain name without the spark suffix.
  const auto commit = compile(commit_at(start_pin, raw_leaf("added")), std::move(context)).configuration_commit;
  EXPECT_EQ(std::get<msg::ComputeNode>(modified_element(commit.modifications[0]).element).node_name, "added name");
}

TEST(EngineCommit, ACommitAtTheNewestPointAddsItsElementsAndChangesItsKnownAnalysts) {
  const auto compiled =
      compile(commit_at(start_pin, sql_node("query", "own"), {"new@x", "owner@x", "new@x"}, {enclave("own", 3)}),
              static_context());
  const auto& commit = compiled.configuration_commit;
  EXPECT_EQ(commit.id, "commit query");
  EXPECT_EQ(commit.name, "adds query");
  EXPECT_EQ(commit.data_room_id, room_id_bytes());
  EXPECT_EQ(commit.data_room_history_pin, start_pin);
  // Additions come before changes. The first mention of new@x adds the participant; by the second
  // mention that user is known, so it becomes a change, placed after the one for owner@x as in the
  // list of analysts.
  EXPECT_THAT(modifications(commit, "add", "change"),
              ElementsAre("add own", "add query", "add participant_new@x", "change participant_owner@x",
                          "change participant_new@x"));
  // The node found the protocol of the commit's own enclave specification.
  const auto& branch = std::get<msg::ComputeNodeBranch>(
      std::get<msg::ComputeNode>(modified_element(commit.modifications[1]).element).node);
  EXPECT_EQ(branch.protocol, msg::ComputeNodeProtocol{3});
  EXPECT_THAT(executes(modified_element(commit.modifications[3])), ElementsAre("leaf", "query"));
  // Both mentions of new@x grant the node, and the grants are not merged into one.
  EXPECT_THAT(executes(modified_element(commit.modifications[4])), ElementsAre("query", "query"));

  const Context& context = compiled.context;
  ASSERT_EQ(context.participants.size(), 2u);
  EXPECT_EQ(context.participants[1].user, "new@x");
  EXPECT_EQ(context.enclave_specifications.at("own"), 3u);
  EXPECT_TRUE(context.nodes.contains("query"));
  ASSERT_EQ(context.history.size(), 1u);
  EXPECT_EQ(context.history[0].configuration_commit, commit);
  // Point 1 is the state after this commit and matches the context's current participants. Point 0
  // is the state before it, where owner@x still has just the one permission for leaf.
  EXPECT_EQ(ds::participant_at(context, 1, "owner@x"), ds::to_participant(context.participants[0]));
  EXPECT_EQ(ds::participant_at(context, 0, "owner@x")->permissions.size(), 1u);
}

TEST(EngineCommit, ACommitAtAnOlderPointIsMergedWithThePermissionsOfThatPoint) {
  auto first = compile(commit_at(start_pin, raw_leaf("a"), {"owner@x", "later@x"}), static_context());
  // Both users are analysts of "a" now; at point 0 only owner@x took part.
  auto merged = compile(commit_at(start_pin, raw_leaf("b"), {"owner@x", "later@x"}), first.context);
  const auto& commit = merged.configuration_commit;
  EXPECT_THAT(modifications(commit, "add", "change"),
              ElementsAre("add b", "add participant_later@x", "change participant_owner@x"));
  EXPECT_THAT(executes(modified_element(commit.modifications[1])), ElementsAre("b"));
  EXPECT_THAT(executes(modified_element(commit.modifications[2])), ElementsAre("leaf", "b"));
  EXPECT_EQ(commit.data_room_history_pin, start_pin);
  // The context keeps all three grants of owner@x, for leaf, a and b, although the commit message
  // itself leaves out a.
  EXPECT_THAT(merged.context.participants[0].permissions, ::testing::SizeIs(3));
  EXPECT_EQ(merged.context.history.size(), 2u);

  // The text depends on the path. On a merge a taken id is a conflict, whether it came from an
  // earlier commit, as a did, or from the room's own configuration, as leaf did. At the newest
  // point the same clash reads as a node that already exists.
  EXPECT_EQ(message_of<CompileError>([&] { compile(commit_at(start_pin, raw_leaf("a")), first.context); }),
            "Merge conflict: Trying to add node that was added previously");
  EXPECT_EQ(message_of<CompileError>([&] { compile(commit_at(start_pin, raw_leaf("leaf")), first.context); }),
            "Merge conflict: Trying to add node that was added previously");
  const std::string newest = first.context.history[0].history_pin;
  EXPECT_EQ(message_of<CompileError>([&] { compile(commit_at(newest, raw_leaf("a")), first.context); }),
            "Node with id a already exists");
}

TEST(EngineCommit, RefusalsComeInTheOrderOfTheSteps) {
  const auto failure = [](auto change) {
    // The starting commit refers to a specification the room has, so each refusal below comes from
    // the change made to it. The first change spoils both the room id and the pin, and the room id
    // is reported.
    Commit commit = commit_at(start_pin, sql_node("query", "spec"), {"u"});
    change(commit);
    return message_of<CompileError>([&] { compile(commit, static_context()); });
  };
  // The return type has to be spelled out as a reference; a deduced one would return a copy, and
  // the changes would never reach the commit.
  const auto node_of = [](Commit& c) -> Node& { return std::get<0>(c.kind).node; };
  EXPECT_EQ(failure([](Commit& c) { c.enclave_data_room_id = "abc", c.history_pin = "x"; }),
            "Failed to decode enclave_data_room_id: Odd number of digits");
  EXPECT_EQ(failure([](Commit& c) { c.history_pin = "0g"; }),
            "Failed to decode history_pin: Invalid character 'g' at position 1");
  // This pin is well-formed hex, so it decodes and is refused only when no point of the history
  // matches it.
  EXPECT_EQ(failure([](Commit& c) { c.history_pin = std::string(32, 'a'); }),
            "History pin does not refer to an existing history");
  EXPECT_EQ(failure([&](Commit& c) { node_of(c).id = "leaf"; }), "Node with id leaf already exists");
  EXPECT_EQ(failure([](Commit& c) {
              std::get<0>(c.kind).enclave_specifications = {enclave("s", 1)};
              std::get<0>(c.kind).enclave_specifications[0].attestation_proto_base64 = "A";
            }),
            "Failed to decode base64 attestation spec 's': Encoded text cannot have a 6-bit remainder.");
  EXPECT_EQ(failure([&](Commit& c) { node_of(c) = sql_node("query", "unknown"); }),
            "No enclave specification found for 'unknown'");
}

TEST(EngineCommit, TwoElementsThatACommitAddsWithOneIdAreRefused) {
  const auto first = compile(commit_at(start_pin, raw_leaf("a"), {"later@x"}), static_context());
  // All four cases take the merge path, since first has moved the history past the start pin. An
  // id can clash within one kind of element or across kinds, as when a node is called
  // participant_new@x, the id that the analyst new@x gets. The last case differs from a commit at
  // the newest point, where listing a new analyst twice gives an addition and then a change. The
  // context is held by reference, so first has to outlive the table.
  const struct {
    const char* name;
    Commit commit;
    const Context& context;
    std::string refusal;
  } cases[] = {
      {"two enclave specifications",
       commit_at(start_pin, sql_node("query", "own"), {}, {enclave("own", 1), enclave("own", 2)}), first.context,
       R"(Duplicate element id "own": the enclave specification "own" is listed twice)"},
      {"a node of its enclave specification's id", commit_at(start_pin, raw_leaf("own"), {}, {enclave("own", 1)}),
       first.context,
       R"(Duplicate element id "own": made from the enclave specification "own" and from the node "own")"},
      {"a node of a new analyst's element id", commit_at(start_pin, raw_leaf("participant_new@x"), {"new@x"}),
       first.context,
       R"(Duplicate element id "participant_new@x": made from the node "participant_new@x" and from the analyst )"
       R"("new@x")"},
      {"a merged analyst listed twice who joined after the commit's point",
       commit_at(start_pin, raw_leaf("b"), {"later@x", "later@x"}), first.context,
       R"(Duplicate element id "participant_later@x": the analyst "later@x" is listed twice)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of<CompileError>([&] { compile(c.commit, c.context); }), c.refusal) << c.name;
  }
}

TEST(EngineCommit, AFailedCommitLeavesTheCallersContextAsItWas) {
  const Context before = static_context();
  Context copy = before;
  // The context is passed as a named object and not moved, so the caller still holds it after the
  // throw and can compare it.
  EXPECT_THROW(compile(commit_at(start_pin, sql_node("query", "unknown"), {"owner@x"}), copy), CompileError);
  EXPECT_EQ(copy, before);
}

TEST(EngineCommit, ACommitLeavesTheContextItStartsFromAsItWas) {
  const auto first = compile(commit_at(start_pin, raw_leaf("a"), {"owner@x"}), static_context());
  // A second context built from the same steps serves as the yardstick. If compile altered data
  // that first.context shares with its copies, comparing it with one of those copies could miss
  // the change.
  const auto same = compile(commit_at(start_pin, raw_leaf("a"), {"owner@x"}), static_context());  // shares nothing
  const std::string pin = first.context.history[0].history_pin;
  // Runs both paths from the same context: the newest point first, then the older one that needs a
  // merge.
  for (const std::string& at : {pin, start_pin}) {
    const auto next = compile(commit_at(at, raw_leaf("b"), {"owner@x", "new@x"}), first.context);
    // Makes sure the new context really gained a grant for owner@x, so that the comparison below
    // follows an actual change.
    ASSERT_EQ(next.context.participants[0].permissions.size(), 3u);
    EXPECT_EQ(first.context, same.context);
  }
}

TEST(EngineDataRoom, AnInteractiveRoomReplaysItsCommitsInOrder) {
  // Both commits name the start pin. The first meets it as the newest point, and the second is
  // merged because the first has already moved the history on.
  auto interactive = interactive_room({commit_at(start_pin, raw_leaf("a")), commit_at(start_pin, raw_leaf("b"))});
  const auto compiled = compile_data_room(Room{interactive});
  ASSERT_EQ(compiled.commits.size(), 2u);
  EXPECT_EQ(compiled.commits[1].id, "commit b");
  EXPECT_EQ(compiled.context.history.size(), 2u);
  EXPECT_TRUE(compiled.context.interactive);

  interactive.commits.push_back(commit_at(std::string(32, '\0'), raw_leaf("c")));
  // One refused commit fails the whole room, even though the two before it compile.
  EXPECT_EQ(message_of<CompileError>([&] { compile_data_room(Room{interactive}); }),
            "History pin does not refer to an existing history");

  const auto as_static = compile_data_room(Room{small_configuration()});
  EXPECT_THAT(as_static.commits, IsEmpty());
  EXPECT_THAT(as_static.context.history, IsEmpty());
  EXPECT_FALSE(as_static.context.interactive);
}

}  // namespace
}  // namespace tessel::test
