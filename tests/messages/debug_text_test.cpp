/*
 * Fixes the exact debug text of the messages, compact and indented, and the rules by which
 * messages compare equal. Small rows settle how single kinds of value are printed; a large room
 * and a commit then show those forms nested in one another. The checks of a room paired with its
 * commits come after these, as they build their expected text from debug_text of the parts.
 */
#include "tessel/proto/debug_text.hpp"

#include <tuple>

#include <gtest/gtest.h>

#include "builders.hpp"

namespace tessel::test {
namespace {

using proto::debug_text;
using proto::pretty_debug_text;

// A small element that still nests three messages, each inside an optional field and a named kind,
// so it shows every bracket form the indented layout has to break up.
ConfigurationElement dataset_users() { return element("dataset_users", node("dataset_users", ComputeNodeLeaf{true})); }

// Both layouts print the same element, so they can differ in white space and trailing commas
// alone.
TEST(MessageDebugText, CompactAndPrettyOfAnElement) {
  // An optional field prints as Some(...) or None, and a kind as its member name around the
  // message: Leaf(ComputeNodeLeaf { ... }).
  EXPECT_EQ(debug_text(dataset_users()),
            "ConfigurationElement { id: \"dataset_users\", element: Some(ComputeNode(ComputeNode { node_name: "
            "\"dataset_users\", rate_limiting: None, node: Some(Leaf(ComputeNodeLeaf { is_required: true })) })) }");
  // Each opening brace or parenthesis adds four spaces, and whatever it encloses ends with a
  // comma, the last item too. None stays on its line, and the outermost closing brace has no
  // comma.
  EXPECT_EQ(pretty_debug_text(dataset_users()),
            "ConfigurationElement {\n"
            "    id: \"dataset_users\",\n"
            "    element: Some(\n"
            "        ComputeNode(\n"
            "            ComputeNode {\n"
            "                node_name: \"dataset_users\",\n"
            "                rate_limiting: None,\n"
            "                node: Some(\n"
            "                    Leaf(\n"
            "                        ComputeNodeLeaf {\n"
            "                            is_required: true,\n"
            "                        },\n"
            "                    ),\n"
            "                ),\n"
            "            },\n"
            "        ),\n"
            "    ),\n"
            "}");
}

// Strings are quoted and escaped, while byte fields print as lists of unsigned decimal numbers, so
// the byte ff shows as 255. Empty bytes and an empty list both show as []. An enumeration value
// prints its name if it has one and otherwise its signed number: Zip, but 7 and -1.
TEST(MessageDebugText, ValueForms) {
  // The rows hold finished text rather than messages, so that messages of different types fit into
  // one table.
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {debug_text(AuthenticationMethod{.personal_pki = PkiPolicy{}}),
       "AuthenticationMethod { personal_pki: Some(PkiPolicy { root_certificate_pem: [] }), lumq_pki: None, dcr_secret: "
       "None }"},
      {debug_text(DataRoom{.governance_protocol = GovernanceProtocol{}}),
       "DataRoom { id: \"\", name: \"\", description: \"\", governance_protocol: Some(GovernanceProtocol { policy: "
       "None "
       "}), initial_configuration: None }"},
      {debug_text(DataRoom{}),
       "DataRoom { id: \"\", name: \"\", description: \"\", governance_protocol: None, initial_configuration: None }"},
      {debug_text(governance(StaticDataRoomPolicy{})),
       "GovernanceProtocol { policy: Some(StaticDataRoomPolicy(StaticDataRoomPolicy)) }"},
      {debug_text(ComputeNodeBranch{.output_format = ComputeNodeOutputFormat::Zip}),
       "ComputeNodeBranch { config: [], dependencies: [], output_format: Zip, protocol: None, "
       "attestation_specification_id: \"\" }"},
      {debug_text(ComputeNodeBranch{.output_format = static_cast<ComputeNodeOutputFormat>(7)}),
       "ComputeNodeBranch { config: [], dependencies: [], output_format: 7, protocol: None, "
       "attestation_specification_id: \"\" }"},
      {debug_text(ComputeNodeBranch{.output_format = static_cast<ComputeNodeOutputFormat>(-1)}),
       "ComputeNodeBranch { config: [], dependencies: [], output_format: -1, protocol: None, "
       "attestation_specification_id: \"\" }"},
      {debug_text(ConfigurationCommit{.data_room_history_pin = std::string("\0\x01\xff", 3)}),
       "ConfigurationCommit { id: \"\", name: \"\", data_room_id: [], data_room_history_pin: [0, 1, 255], "
       "modifications: [] }"},
      {debug_text(DeleteModification{"a\"b\nc"}), "DeleteModification { id: \"a\\\"b\\nc\" }"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

// Most fields are left at their defaults on purpose of the comparison: the few that are set show
// that each value lands under its own name and in its place among the neighbours.
TEST(MessageDebugText, EveryMessageOfTheRoom) {
  // The node is kept in a variable because its rate limit is added afterwards; the other compute
  // nodes of the room have none and print rate_limiting: None.
  ComputeNode airlock = node("air", ComputeNodeAirlock{.quota_bytes = 10, .airlocked_dependency = "b"});
  RateLimitingConfig limit;
  // Prints as Window(WindowRateLimitingConfig { ... }), one level inside the method's Some: 60 is
  // the window in seconds, 10 the number of executions.
  limit.method = WindowRateLimitingConfig{60, 10};
  airlock.rate_limiting = limit;
  // The last permission has no kind and prints None, unlike the dry run before it, which has a
  // kind without fields and prints its bare name. The id "l" matches no element of the room: ids
  // are printed as they stand, without being looked up.
  UserPermission user{
      .email = "u@x",
      .permissions = {permission(ExecuteComputePermission{"b"}), permission(LeafCrudPermission{"l"}),
                      permission(RetrieveComputeResultPermission{"b"}), permission(DryRunPermission{}), Permission{}},
      .authentication_method_id = "authentication_method"};
  // Elements print in list order. The chip ids are a list of byte strings, so one id of the byte
  // 02 gives the nested [[2]]. The final element has an id but no kind and ends in element: None.
  const DataRoom room{
      .id = "r",
      .name = "Room",
      .description = "",
      .governance_protocol = governance(AffectedDataOwnersApprovePolicy{}),
      .initial_configuration = DataRoomConfiguration{{
          element("p", node("p", ComputeNodeParameter{})),
          element("b", node("b", ComputeNodeBranch{.config = "\x01",
                                                   .dependencies = {"p"},
                                                   .protocol = ComputeNodeProtocol{1},
                                                   .attestation_specification_id = "e"})),
          element("air", airlock),
          element("e", attestation(AttestationSpecificationIntelEpid{.accept_debug = true})),
          element("d", attestation(AttestationSpecificationIntelDcap{})),
          element("n", attestation(AttestationSpecificationAwsNitro{.pcr8 = "\x08"})),
          element("s", attestation(AttestationSpecificationAmdSnp{.authorized_chip_ids = {"\x02"}})),
          element("m", attestation(AttestationSpecificationIntelDcapMrsigner{.isvprodid = 3})),
          element("u", user),
          element("authentication_method", AuthenticationMethod{.dcr_secret = DcrSecretPolicy{"\x09"}}),
          ConfigurationElement{.id = "none"},
      }},
  };
  // Adjacent literals join into one string without separators, so each piece must carry its own
  // trailing comma and space. A name appears twice where the kind is called like its message, as
  // in DryRunPermission(DryRunPermission). The end closes the element list, the configuration with
  // its Some, and the room.
  EXPECT_EQ(
      debug_text(room),
      "DataRoom { id: \"r\", name: \"Room\", description: \"\", governance_protocol: Some(GovernanceProtocol { policy: "
      "Some(AffectedDataOwnersApprovePolicy(AffectedDataOwnersApprovePolicy)) }), initial_configuration: "
      "Some(DataRoomConfiguration { elements: ["
      "ConfigurationElement { id: \"p\", element: Some(ComputeNode(ComputeNode { node_name: \"p\", rate_limiting: "
      "None, "
      "node: Some(Parameter(ComputeNodeParameter { is_required: false })) })) }, "
      "ConfigurationElement { id: \"b\", element: Some(ComputeNode(ComputeNode { node_name: \"b\", rate_limiting: "
      "None, "
      "node: Some(Branch(ComputeNodeBranch { config: [1], dependencies: [\"p\"], output_format: Raw, protocol: "
      "Some(ComputeNodeProtocol { version: 1 }), attestation_specification_id: \"e\" })) })) }, "
      "ConfigurationElement { id: \"air\", element: Some(ComputeNode(ComputeNode { node_name: \"air\", rate_limiting: "
      "Some(RateLimitingConfig { method: Some(Window(WindowRateLimitingConfig { time_window_seconds: 60, "
      "num_max_executions: 10 })) }), node: Some(Airlock(ComputeNodeAirlock { quota_bytes: 10, airlocked_dependency: "
      "\"b\" })) })) }, "
      "ConfigurationElement { id: \"e\", element: Some(AttestationSpecification(AttestationSpecification { "
      "attestation_specification: Some(IntelEpid(AttestationSpecificationIntelEpid { mrenclave: [], ias_root_ca_der: "
      "[], accept_debug: true, accept_group_out_of_date: false, accept_configuration_needed: false })) })) }, "
      "ConfigurationElement { id: \"d\", element: Some(AttestationSpecification(AttestationSpecification { "
      "attestation_specification: Some(IntelDcap(AttestationSpecificationIntelDcap { mrenclave: [], dcap_root_ca_der: "
      "[], accept_debug: false, accept_out_of_date: false, accept_configuration_needed: false, accept_revoked: false "
      "})) })) }, "
      "ConfigurationElement { id: \"n\", element: Some(AttestationSpecification(AttestationSpecification { "
      "attestation_specification: Some(AwsNitro(AttestationSpecificationAwsNitro { nitro_root_ca_der: [], pcr0: [], "
      "pcr1: [], pcr2: [], pcr8: [8] })) })) }, "
      "ConfigurationElement { id: \"s\", element: Some(AttestationSpecification(AttestationSpecification { "
      "attestation_specification: Some(AmdSnp(AttestationSpecificationAmdSnp { amd_ark_der: [], measurement: [], "
      "roughtime_pub_key: [], authorized_chip_ids: [[2]], quarlex_der: [] })) })) }, "
      "ConfigurationElement { id: \"m\", element: Some(AttestationSpecification(AttestationSpecification { "
      "attestation_specification: Some(IntelDcapMrsigner(AttestationSpecificationIntelDcapMrsigner { mrsigner: [], "
      "dcap_root_ca_der: [], accept_debug: false, accept_out_of_date: false, accept_configuration_needed: false, "
      "accept_revoked: false, isvprodid: 3, sigstore_root_olpc_json: [] })) })) }, "
      "ConfigurationElement { id: \"u\", element: Some(UserPermission(UserPermission { email: \"u@x\", permissions: ["
      "Permission { permission: Some(ExecuteComputePermission(ExecuteComputePermission { compute_node_id: \"b\" })) }, "
      "Permission { permission: Some(LeafCrudPermission(LeafCrudPermission { leaf_node_id: \"l\" })) }, "
      "Permission { permission: Some(RetrieveComputeResultPermission(RetrieveComputeResultPermission { "
      "compute_node_id: \"b\" })) }, "
      "Permission { permission: Some(DryRunPermission(DryRunPermission)) }, "
      "Permission { permission: None }], authentication_method_id: \"authentication_method\" })) }, "
      "ConfigurationElement { id: \"authentication_method\", element: Some(AuthenticationMethod(AuthenticationMethod { "
      "personal_pki: None, lumq_pki: None, dcr_secret: Some(DcrSecretPolicy { dcr_secret_id: [9] }) })) }, "
      "ConfigurationElement { id: \"none\", element: None }] }) }");

  ConfigurationCommit commit{.id = "c"};
  // One modification of each kind, and an element both present and absent: the add prints
  // Some(...) and the change None. The id of the delete is a plain string and has no Some around
  // it.
  commit.modifications = {modification(AddModification{ConfigurationElement{.id = "a"}}),
                          modification(ChangeModification{}), modification(DeleteModification{"x"})};
  EXPECT_EQ(debug_text(commit),
            "ConfigurationCommit { id: \"c\", name: \"\", data_room_id: [], data_room_history_pin: [], modifications: ["
            "ConfigurationModification { modification: Some(Add(AddModification { element: Some(ConfigurationElement { "
            "id: \"a\", element: None }) })) }, "
            "ConfigurationModification { modification: Some(Change(ChangeModification { element: None })) }, "
            "ConfigurationModification { modification: Some(Delete(DeleteModification { id: \"x\" })) }] }");

  // The pair a data room verifier prints.
  const std::vector<ConfigurationCommit> no_commits;
  // std::tie makes a tuple of references and takes only named objects, hence the variable for the
  // empty list. A tuple prints as its parts in parentheses, with no type name.
  EXPECT_EQ(debug_text(std::tie(room, no_commits)), "(" + debug_text(room) + ", [])");
  // A pair that owns copies must print like the tuple of references. The list of one commit has no
  // trailing comma in the compact form.
  EXPECT_EQ(debug_text(std::pair{room, std::vector{commit}}),
            "(" + debug_text(room) + ", [" + debug_text(commit) + "])");
}

// Goes through the named comparison functions as well as operator== of the messages. Most pairs
// differ in a single respect, so a failure points at the rule that broke.
TEST(MessageEquality, FieldWise) {
  const ConfigurationElement a{.id = "a"};
  const ConfigurationElement b{.id = "b"};
  // The two rooms are built separately, so they can be equal only by their contents.
  EXPECT_TRUE(data_room_equal(DataRoom{.initial_configuration = DataRoomConfiguration{{a, b}}},
                              DataRoom{.initial_configuration = DataRoomConfiguration{{a, b}}}));
  // The order of elements counts.
  EXPECT_FALSE(data_room_equal(DataRoom{.initial_configuration = DataRoomConfiguration{{a, b}}},
                               DataRoom{.initial_configuration = DataRoomConfiguration{{b, a}}}));
  // Absent differs from present and empty.
  EXPECT_FALSE(data_room_equal(DataRoom{}, DataRoom{.governance_protocol = GovernanceProtocol{}}));
  // The same rule for the other message field, this time with the present one on the left.
  EXPECT_FALSE(data_room_equal(DataRoom{.initial_configuration = DataRoomConfiguration{}}, DataRoom{}));
  // Lists of different length differ, whatever their elements.
  const auto del = modification(DeleteModification{"x"});
  // The shorter list is a prefix of the longer, so a comparison that stopped at the end of the
  // first would wrongly find them equal.
  EXPECT_FALSE(configuration_modifications_equal({del}, {del, del}));
  // The counterpart with equal lengths shows that the repeated entry itself is no obstacle.
  EXPECT_TRUE(configuration_modifications_equal({del, del}, {del, del}));
  // Members without fields are equal as soon as the member is the same.
  EXPECT_TRUE(permission(DryRunPermission{}) == permission(DryRunPermission{}));
  EXPECT_FALSE(permission(DryRunPermission{}) == permission(ReadAuxiliaryStatePermission{}));
  // No kind at all also differs from a kind that has no fields to compare.
  EXPECT_FALSE(Permission{} == permission(DryRunPermission{}));
  // No normalisation of texts; unlisted enumeration numbers compare as numbers.
  EXPECT_FALSE(configuration_element_equal(ConfigurationElement{.id = "a"}, ConfigurationElement{.id = "A"}));
  // Both names show as the same accented letter, but one is e with a combining accent (65 CC 81)
  // and the other a single code point (C3 A9); the bytes decide.
  EXPECT_FALSE(
      configuration_commit_equal(ConfigurationCommit{.name = "e\xcc\x81"}, ConfigurationCommit{.name = "\xc3\xa9"}));
  // Treating all numbers without a name as one unknown value would make 7 and 8 equal.
  EXPECT_FALSE(ComputeNodeBranch{.output_format = static_cast<ComputeNodeOutputFormat>(7)} ==
               ComputeNodeBranch{.output_format = static_cast<ComputeNodeOutputFormat>(8)});
}

}  // namespace
}  // namespace tessel::test
