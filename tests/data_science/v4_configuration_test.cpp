// The v4 configuration and data room compilers: element order, governance, participant
// permissions, the authentication method, the first context and the order of refusals.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tessel/data_science/engine/version_compiler.hpp"
#include "tessel/data_science/history/history_pin.hpp"
#include "tessel/error.hpp"
#include "v4_support.hpp"

namespace {

using namespace ds_test;

// Wraps the configuration as a static room and compiles it in one go; a refusal reaches the caller
// as a `CompileError`.
ds::CompiledDataRoom<4> compile_static(const std::string& configuration) {
  return ds::VersionCompiler<4>::compile_data_room(
      tessel::json::read<ds::Room<4>>(R"({"static":)" + configuration + "}"));
}

// The same for an interactive room without commits, so a test can give both helpers one
// configuration and compare what comes out.
ds::CompiledDataRoom<4> compile_interactive(const std::string& configuration) {
  return ds::VersionCompiler<4>::compile_data_room(
      tessel::json::read<ds::Room<4>>(R"({"interactive":{"initialConfiguration":)" + configuration +
                                      R"(,"commits":[],"enableAutomergeFeature":true}})"));
}

// Returns a reference into `compiled`, so the compiled room has to be kept in a variable for as
// long as the elements are used.
const Elements& elements_of(const ds::CompiledDataRoom<4>& compiled) {
  return compiled.data_room.initial_configuration->elements;
}

// One node of each kind whose compiled ids differ, plus a raw leaf that keeps its own: "t" turns
// into several elements such as "t_leaf" and "t_validation", "m" is reached as
// "m_match_filter_node" and "p" as "p_container".
const std::string room_nodes_json = json_list({table_leaf("t"), raw_leaf("r"), sql_node("q", "x:t"),
                                               match_node("m", R"(["t","r"])"), scripting_node("p", "r", "[]")});

TEST(V4Configuration, ElementsComeAsSpecificationsNodesAuthenticationParticipants) {
  const auto compiled = compile_static(configuration_json(
      4, {{"nodes", json_list({raw_leaf("r"), sql_node("q", "x:r")})},
          {"participants", json_list({participant("b@x", {"manager"}), participant("a@x", {"analyst q"})})}}));
  // Participants keep the order in which they were listed, "b@x" before "a@x"; they aren't sorted.
  // The first four ids come from the specifications that `configuration_json` supplies when none
  // are given.
  EXPECT_EQ(ids_of(elements_of(compiled)),
            (std::vector<std::string>{"static", "py", "sql", "worker", "r", "q", "authentication_method",
                                      "participant_b@x", "participant_a@x"}));
  EXPECT_EQ(compiled.data_room.id, "room");
  EXPECT_EQ(compiled.data_room.name, "Room");
  EXPECT_EQ(compiled.data_room.description, "About");
  EXPECT_TRUE(compiled.commits.empty());
}

TEST(V4Configuration, AnEmptyConfigurationHoldsTheAuthenticationMethodAlone) {
  // The specifications have to be emptied explicitly, since the default configuration brings its
  // own.
  const auto compiled = compile_static(configuration_json(4, {{"enclaveSpecifications", "[]"}}));
  EXPECT_EQ(ids_of(elements_of(compiled)), std::vector<std::string>{"authentication_method"});
}

TEST(V4Configuration, NodesMayNameNodesListedAfterThem) {
  const auto compiled =
      compile_static(configuration_json(4, {{"nodes", json_list({sql_node("q", "x:t"), table_leaf("t")})}}));
  // "q" reads "t", which is listed after it, so names are resolved against the whole node list. A
  // table leaf is never read directly here: the one name "t" becomes two dependencies, its
  // validation and the check of it.
  EXPECT_EQ(branch(element_with_id(elements_of(compiled), "q")).dependencies,
            (std::vector<std::string>{"t_validation", "t_validation_check"}));
}

TEST(V4Configuration, TheWorkedExampleOfTheParticipantPermissions) {
  const auto compiled = compile_static(configuration_json(
      4, {{"nodes", room_nodes_json},
          {"participants", json_list({participant("u@x", {"dataOwner t", "analyst q", "manager"})})}}));
  // Permissions follow the order of the roles: three for owning "t", two for "q", one for the
  // manager. The four on the check and the report of "t" don't stand with the owner's first three
  // but after the last role.
  EXPECT_EQ(permission_texts(element_with_id(elements_of(compiled), "participant_u@x")),
            joined(base_permissions,
                   {"LeafCrud(t_leaf)", "Execute(t_validation)", "Result(t_validation)", "Execute(q)", "Result(q)",
                    "UpdateDataRoomStatus", "Result(t_validation_check)", "Execute(t_validation_check)",
                    "Result(t_validation_report)", "Execute(t_validation_report)"}));
  const auto& user = std::get<msg::UserPermission>(element_with_id(elements_of(compiled), "participant_u@x").element);
  EXPECT_EQ(user.email, "u@x");
  EXPECT_EQ(user.authentication_method_id, "authentication_method");
}

TEST(V4Configuration, RolesGivePermissionsOnTheirTargets) {
  // A raw leaf is addressed by its own id. An analyst may also be given a leaf: on table "t" that
  // yields the two validation permissions, without the check and report ones that an owner gets.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"dataOwner r", {"LeafCrud(r)", "Execute(r)", "Result(r)"}},
      {"analyst m", {"Execute(m_match_filter_node)", "Result(m_match_filter_node)"}},
      {"analyst p", {"Execute(p_container)", "Result(p_container)"}},
      {"analyst t", {"Execute(t_validation)", "Result(t_validation)"}},
  };
  // Each role is compiled in a room with a single participant, so what follows the base list can
  // come from that role alone.
  for (const auto& [role, permissions] : cases) {
    const auto compiled = compile_static(
        configuration_json(4, {{"nodes", room_nodes_json}, {"participants", json_list({participant("u", {role})})}}));
    EXPECT_EQ(permission_texts(element_with_id(elements_of(compiled), "participant_u")),
              joined(base_permissions, permissions))
        << role;
  }
  // A role given twice gives its permissions twice; no roles give the base list alone.
  const auto twice = compile_static(configuration_json(
      4, {{"nodes", room_nodes_json},
          {"participants", json_list({participant("u", {"analyst q", "analyst q"}), participant("v", {})})}}));
  // Nothing is merged: two "analyst q" roles yield four entries, so the list length follows the
  // number of roles.
  EXPECT_EQ(permission_texts(element_with_id(elements_of(twice), "participant_u")),
            joined(base_permissions, {"Execute(q)", "Result(q)", "Execute(q)", "Result(q)"}));
  EXPECT_EQ(permission_texts(element_with_id(elements_of(twice), "participant_v")), base_permissions);
}

TEST(V4Configuration, DevelopmentAndInteractivityExtendTheBasePermissions) {
  const std::string participants = json_list({participant("u", {"manager"})});
  // Compiles the same manager under each combination of the two settings and returns the resulting
  // permission texts.
  const auto texts = [&](bool development, bool interactive) {
    const std::string configuration =
        configuration_json(4, {{"participants", participants}, {"enableDevelopment", development ? "true" : "false"}});
    const auto compiled = interactive ? compile_interactive(configuration) : compile_static(configuration);
    return permission_texts(element_with_id(elements_of(compiled), "participant_u"));
  };
  EXPECT_EQ(texts(false, false), joined(base_permissions, {"UpdateDataRoomStatus"}));
  EXPECT_EQ(texts(true, false), joined(base_permissions, {"ExecuteDevelopmentCompute", "UpdateDataRoomStatus"}));
  EXPECT_EQ(texts(false, true),
            joined(base_permissions, {"GenerateMergeSignature", "MergeConfigurationCommit", "UpdateDataRoomStatus"}));
  // With both on, the order is fixed: base list, development, the two merge permissions, and last
  // those from roles.
  EXPECT_EQ(texts(true, true), joined(base_permissions, {"ExecuteDevelopmentCompute", "GenerateMergeSignature",
                                                         "MergeConfigurationCommit", "UpdateDataRoomStatus"}));
}

TEST(V4Configuration, StaticAndInteractiveRoomsDifferInPolicyAndMergePermissionsOnly) {
  const std::string configuration = configuration_json(
      4, {{"nodes", room_nodes_json}, {"participants", json_list({participant("u", {"dataOwner t"})})}});
  // Not const, because the differences are removed from the interactive room further down and the
  // rest is then compared as a whole.
  auto static_room = compile_static(configuration);
  auto interactive = compile_interactive(configuration);
  EXPECT_TRUE(std::holds_alternative<msg::StaticDataRoomPolicy>(static_room.data_room.governance_protocol->policy));
  EXPECT_TRUE(
      std::holds_alternative<msg::AffectedDataOwnersApprovePolicy>(interactive.data_room.governance_protocol->policy));
  EXPECT_FALSE(static_room.context.interactive);
  EXPECT_TRUE(interactive.context.interactive);

  // Without the two merge permissions and the policy the rooms are equal.
  auto& permissions =
      std::get<msg::UserPermission>(interactive.data_room.initial_configuration->elements.back().element).permissions;
  // The merge permissions directly follow the base list, so they sit at positions 7 and 8 as long
  // as that list has seven entries and development is off. Removing them by position ties this
  // line to the length of `base_permissions`. The participant is found with `back()` because
  // participants come last and there is just one.
  permissions.erase(permissions.begin() + 7, permissions.begin() + 9);
  interactive.data_room.governance_protocol = static_room.data_room.governance_protocol;
  // Comparing the complete rooms, rather than chosen fields, also catches a difference nobody
  // thought to look for.
  EXPECT_EQ(interactive.data_room, static_room.data_room);
}

TEST(V4Configuration, TheAuthenticationMethodHoldsTheCertificateAndTheDecodedSecretId) {
  // Compiles a room with the given id, passed as raw JSON so that `null` and a quoted string can
  // both be tried, and picks out its authentication method.
  const auto method = [](const std::string& dcr) {
    const auto compiled = compile_static(configuration_json(4, {{"dcrSecretIdBase64", dcr}}));
    return std::get<msg::AuthenticationMethod>(element_with_id(elements_of(compiled), "authentication_method").element);
  };
  // A null id leaves the secret policy unset, so the certificate policy is the only one of the
  // three present.
  const msg::AuthenticationMethod without = method("null");
  EXPECT_EQ(without.lumq_pki, msg::PkiPolicy{"PEM"});
  EXPECT_FALSE(without.personal_pki);
  EXPECT_FALSE(without.dcr_secret);
  EXPECT_EQ(method(R"("")").dcr_secret, msg::DcrSecretPolicy{});
  // The policy holds the decoded bytes, not the base64 text from the configuration.
  EXPECT_EQ(method(R"("c2VjcmV0")").dcr_secret, msg::DcrSecretPolicy{"secret"});
}

TEST(V4Configuration, TheFirstContextHoldsTheRoomsState) {
  const auto compiled = compile_static(configuration_json(
      4, {{"nodes", json_list({raw_leaf("r", true)})},
          {"participants", json_list({participant("u", {"analyst r"}), participant("v", {"manager"})})},
          {"enableDevelopment", "true"}}));
  const ds::CompileContext<4>& context = compiled.context;
  // Point 0 is the room as compiled and needs no history entry: the history is empty, yet
  // `participant_at` can answer for point 0. Entries are added by commits.
  EXPECT_TRUE(context.history.empty());
  EXPECT_EQ(context.participants.size(), 2u);
  const std::optional<ds::Participant> initial = ds::participant_at(context, 0, "v");
  ASSERT_EQ(initial->permissions.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<ds::ManagerPermission>(initial->permissions[0]));
  // The context keeps nodes as the configuration describes them, under their own ids, and not the
  // compiled elements; the leaf's required flag can still be read from it.
  EXPECT_TRUE(std::get<ds::LeafNodeV2>(context.nodes.at("r").kind).is_required);
  // Specifications are kept as a map from id to worker protocol, which is what compiling a later
  // node needs to look up.
  EXPECT_EQ(context.enclave_specifications.at("worker"), 4u);
  EXPECT_TRUE(context.enable_development);
  // Neither the required leaf nor the development switch adds an element: the list has the same
  // layout as in a plain room.
  EXPECT_EQ(ids_of(elements_of(compiled)),
            (std::vector<std::string>{"static", "py", "sql", "worker", "r", "authentication_method", "participant_u",
                                      "participant_v"}));
}

TEST(V4Configuration, SwitchesOtherThanDevelopmentChangeNothing) {
  const std::string nodes = room_nodes_json;
  // Both rooms hold the full set of node kinds, so a switch that altered the compilation of one of
  // them would show.
  const auto baseline = compile_static(configuration_json(4, {{"nodes", nodes}}));
  const auto switched = compile_static(configuration_json(4, {{"nodes", nodes},
                                                              {"enableServersideWasmValidation", "true"},
                                                              {"enableTestDatasets", "true"},
                                                              {"enablePostWorker", "true"},
                                                              {"enableSqliteWorker", "true"},
                                                              {"enableSafePythonWorkerStacktrace", "true"}}));
  // Compares the compiled room only; the contexts aren't looked at.
  EXPECT_EQ(switched.data_room, baseline.data_room);
}

TEST(V4Configuration, RefusalsComeInTheOrderSpecificationsNodesSecretParticipants) {
  // Each faulty part is wrong in a way that only its own stage notices: "!" isn't a base64
  // character, "zz" names no node, and "q" is either absent or no leaf.
  const std::string bad_specification = R"([{"id":"x","attestationProtoBase64":"!","workerProtocol":1}])";
  const std::string bad_node = json_list({sql_node("q", "x:zz")});
  const std::string bad_participant = json_list({participant("u", {"dataOwner q"})});
  // The first three cases hold two faults in neighbouring stages, and the error has to be that of
  // the earlier one. With a bad secret id and a bad participant, for instance, the secret id is
  // reported. Swapping two stages in the compiler would change the message.
  const std::pair<std::string, const char*> cases[] = {
      {configuration_json(4, {{"enclaveSpecifications", bad_specification}, {"nodes", bad_node}}),
       "Failed to decode base64 attestation spec 'x': Invalid byte 33, offset 0."},
      {configuration_json(4, {{"nodes", bad_node}, {"dcrSecretIdBase64", R"("!")"}}), "No node found for 'zz'"},
      {configuration_json(4, {{"dcrSecretIdBase64", R"("!")"}, {"participants", bad_participant}}),
       "Failed to decode dcr secret id: Invalid byte 33, offset 0."},
      {configuration_json(4, {{"participants", bad_participant}}), "No node found for 'q'"},
      // A data owner needs a leaf; an analyst any node.
      {configuration_json(4, {{"nodes", json_list({sql_node("q", "")})}, {"participants", bad_participant}}),
       "No node found for 'q'"},
      {configuration_json(4, {{"participants", json_list({participant("u", {"analyst zz"})})}}),
       "No node found for 'zz'"},
  };
  for (const auto& [configuration, error] : cases) {
    try {
      compile_static(configuration);
      // Runs when a configuration was accepted after all, and names the error that was expected.
      ADD_FAILURE() << error;
    } catch (const tessel::CompileError& e) {
      // The message is compared in full, which is how two stages that fail on the same byte 33 are
      // told apart.
      EXPECT_EQ(e.message(), error);
    }
  }
}

}  // namespace
