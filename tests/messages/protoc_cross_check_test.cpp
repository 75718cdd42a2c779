/*
 * Checks data rooms, permissions, attestation specifications and configuration commits against
 * protoc, using the same message written as protobuf text and as a C++ value. Each test collects
 * its rows in one ProtocBatch and calls check() at the end. The values mix filled messages with
 * empty ones, because a submessage that is present but empty, one that is absent and a choice with
 * no member set are three different things on the wire. The order of list elements in the text has
 * to follow the order in the C++ value.
 */
#include <gtest/gtest.h>

#include "../support/protoc.hpp"
#include "builders.hpp"

namespace tessel::test {
namespace {

TEST(ProtocCrossCheck, DataRoomWithComputeNodes) {
  ProtocBatch batch("proto");
  batch.add("data_room.DataRoom", "", DataRoom{});
  // The C++ side spells the non-ASCII text as UTF-8 bytes, while the raw string contains the
  // characters themselves, so this source file has to stay in UTF-8. The \n and \" inside the raw
  // string are resolved by the text-format parser. The governance protocol and the configuration
  // are present but empty, unlike in the row above, where they are absent.
  batch.add("data_room.DataRoom",
            R"(id: "r-é" name: "名前" description: "line\nbreak \"q\"" governance_protocol {}
               initial_configuration {})",
            DataRoom{.id = "r-\xc3\xa9",
                     .name = "\xe5\x90\x8d\xe5\x89\x8d",
                     .description = "line\nbreak \"q\"",
                     .governance_protocol = GovernanceProtocol{},
                     .initial_configuration = DataRoomConfiguration{}});

  // The quota is 2^40 = 1099511627776, beyond the range of 32 bits. The rate limit is set on the
  // node and not on the airlock, so in the text it stands after the closing brace of airlock.
  ComputeNode airlock = node("air", ComputeNodeAirlock{.quota_bytes = 1ull << 40, .airlocked_dependency = "b"});
  RateLimitingConfig window;
  // By position: a window of 60 seconds and at most 10 executions, two different numbers so that
  // an exchange would show.
  window.method = WindowRateLimitingConfig{60, 10};
  airlock.rate_limiting = window;
  ComputeNode unlimited = node("u", ComputeNodeLeaf{});
  // A rate limit without a method still has to be written, as rate_limiting {}; the airlock above
  // has one with a method, and the other nodes have none at all.
  unlimited.rate_limiting = RateLimitingConfig{};
  // The config needs the explicit length 3 because it begins with a zero byte, where a plain
  // literal would end. The output format of "odd" is cast from the number 7 and written as a
  // number in the text, so an enum value has to pass through as it is. The last two elements
  // differ in one point: the first holds a compute node without a kind, the second holds only an
  // id and no content.
  batch.add(
      "data_room.DataRoom",
      R"(governance_protocol { static_data_room_policy {} }
         initial_configuration {
           elements { id: "leaf" compute_node { node_name: "leaf" leaf { is_required: true } } }
           elements { id: "param" compute_node { node_name: "param" parameter {} } }
           elements { id: "b" compute_node { node_name: "b" branch {
             config: "\000\377\n" dependencies: "leaf" dependencies: "" output_format: ZIP protocol {}
             attestation_specification_id: "enclave" } } }
           elements { id: "air" compute_node { node_name: "air" airlock { quota_bytes: 1099511627776
             airlocked_dependency: "b" } rate_limiting { window { time_window_seconds: 60 num_max_executions: 10 } } } }
           elements { id: "u" compute_node { node_name: "u" leaf {} rate_limiting {} } }
           elements { id: "odd" compute_node { branch { output_format: 7 protocol { version: 3 } } } }
           elements { compute_node {} }
           elements { id: "nothing" }
         })",
      DataRoom{.governance_protocol = governance(StaticDataRoomPolicy{}),
               .initial_configuration = DataRoomConfiguration{{
                   element("leaf", node("leaf", ComputeNodeLeaf{true})),
                   element("param", node("param", ComputeNodeParameter{})),
                   element("b", node("b", ComputeNodeBranch{.config = std::string("\0\xff\n", 3),
                                                            .dependencies = {"leaf", ""},
                                                            .output_format = ComputeNodeOutputFormat::Zip,
                                                            .protocol = ComputeNodeProtocol{},
                                                            .attestation_specification_id = "enclave"})),
                   element("air", airlock),
                   element("u", unlimited),
                   element("odd", node("", ComputeNodeBranch{.output_format = static_cast<ComputeNodeOutputFormat>(7),
                                                             .protocol = ComputeNodeProtocol{3}})),
                   element("", ComputeNode{}),
                   ConfigurationElement{.id = "nothing"},
               }}});
  batch.check();
}

TEST(ProtocCrossCheck, PermissionsAndAuthenticationMethods) {
  ProtocBatch batch("proto");
  // The permission list is built in three steps: one entry with a value, then one for each further
  // kind, then one with no kind. The text lists the 15 entries in that order.
  UserPermission user{.email = "ü@x", .authentication_method_id = "authentication_method"};
  user.permissions = {permission(ExecuteComputePermission{"b"})};
  // Expands to one emplace_back per index from 0 to 12, each choosing alternative I + 2 of the
  // variant, so alternatives 2 to 14 are added in turn. Each new entry is used before the next is
  // added, so growth of the list can't invalidate it. Adding a permission kind means raising the
  // 13 and extending the text.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((user.permissions.emplace_back().permission.emplace<I + 2>()), ...);
  }
  (std::make_index_sequence<13>{});
  // Entry 0 was already there, so entry n of those added by the loop holds alternative n + 1:
  // entry 1 holds alternative 2 and entry 11 holds alternative 12. A std::get with an index that
  // doesn't fit throws, so a shift in the order of alternatives or entries does not pass silently.
  std::get<2>(user.permissions[1].permission).leaf_node_id = "leaf";
  std::get<12>(user.permissions[11].permission).compute_node_id = "r";
  // Leaves the choice unset, which the text writes as permissions {}.
  user.permissions.emplace_back();
  batch.add("data_room.DataRoom",
            R"(governance_protocol { affected_data_owners_approve_policy {} }
         initial_configuration {
           elements { id: "user" user_permission { email: "ü@x"
             permissions { execute_compute_permission { compute_node_id: "b" } }
             permissions { leaf_crud_permission { leaf_node_id: "leaf" } }
             permissions { retrieve_data_room_permission {} }
             permissions { retrieve_audit_log_permission {} }
             permissions { retrieve_data_room_status_permission {} }
             permissions { update_data_room_status_permission {} }
             permissions { retrieve_published_datasets_permission {} }
             permissions { dry_run_permission {} }
             permissions { generate_merge_signature_permission {} }
             permissions { execute_development_compute_permission {} }
             permissions { merge_configuration_commit_permission {} }
             permissions { retrieve_compute_result_permission { compute_node_id: "r" } }
             permissions { cas_auxiliary_state_permission {} }
             permissions { read_auxiliary_state_permission {} }
             permissions {}
             authentication_method_id: "authentication_method" } }
           elements { id: "authentication_method" authentication_method {
             personal_pki {} lumq_pki { root_certificate_pem: "-----BEGIN\377" } dcr_secret { dcr_secret_id: "\001" } } }
           elements { id: "none" authentication_method {} }
         })",
            DataRoom{.governance_protocol = governance(AffectedDataOwnersApprovePolicy{}),
                     .initial_configuration = DataRoomConfiguration{{
                         element("user", user),
                         element("authentication_method", AuthenticationMethod{PkiPolicy{}, PkiPolicy{"-----BEGIN\xff"},
                                                                               DcrSecretPolicy{"\x01"}}),
                         element("none", AuthenticationMethod{}),
                     }}});
  batch.check();
}

TEST(ProtocCrossCheck, AttestationSpecifications) {
  ProtocBatch batch("proto");
  batch.add("attestation.AttestationSpecification", "", AttestationSpecification{});
  // The byte fields within one specification have different contents (01, 02 and so on), so two of
  // them filled in the wrong order would be noticed. The first authorized chip id is empty and
  // must still count as an element. The isvprodid 4294967295 is 2^32 - 1, the largest unsigned
  // 32-bit value. The texts are plain literals, so a const char* is enough here.
  const std::pair<const char*, AttestationSpecification> kinds[] = {
      {R"(intel_epid { mrenclave: "\001" ias_root_ca_der: "\002" accept_debug: true accept_group_out_of_date: true
          accept_configuration_needed: true })",
       attestation(AttestationSpecificationIntelEpid{"\x01", "\x02", true, true, true})},
      {R"(intel_dcap { mrenclave: "\001" dcap_root_ca_der: "\002" accept_debug: true accept_out_of_date: true
          accept_configuration_needed: true accept_revoked: true })",
       attestation(AttestationSpecificationIntelDcap{"\x01", "\x02", true, true, true, true})},
      {R"(aws_nitro { nitro_root_ca_der: "\001" pcr0: "\002" pcr1: "\003" pcr2: "\004" pcr8: "\005" })",
       attestation(AttestationSpecificationAwsNitro{"\x01", "\x02", "\x03", "\x04", "\x05"})},
      {R"(amd_snp { amd_ark_der: "\001" measurement: "\002" roughtime_pub_key: "\003" authorized_chip_ids: ""
          authorized_chip_ids: "\004" quarlex_der: "\005" })",
       attestation(AttestationSpecificationAmdSnp{"\x01", "\x02", "\x03", {"", "\x04"}, "\x05"})},
      {R"(intel_dcap_mrsigner { mrsigner: "\001" dcap_root_ca_der: "\002" accept_debug: true accept_out_of_date: true
          accept_configuration_needed: true accept_revoked: true isvprodid: 4294967295 sigstore_root_olpc_json: "{}" })",
       attestation(
           AttestationSpecificationIntelDcapMrsigner{"\x01", "\x02", true, true, true, true, 4294967295u, "{}"})},
      {"intel_dcap_mrsigner {}", attestation(AttestationSpecificationIntelDcapMrsigner{})},
  };
  for (const auto& [text, value] : kinds) batch.add("attestation.AttestationSpecification", text, value);
  // Wraps a specification in a configuration element as well, which covers the field that links
  // the data_room schema to the attestation schema.
  batch.add("data_room.ConfigurationElement", R"(id: "e" attestation_specification { amd_snp {} })",
            element("e", attestation(AttestationSpecificationAmdSnp{})));
  batch.check();
}

TEST(ProtocCrossCheck, ConfigurationCommits) {
  ProtocBatch batch("proto");
  batch.add("data_room.ConfigurationCommit", "", ConfigurationCommit{});
  // The room id has an explicit length of 2 so that its trailing zero byte is kept. The history
  // pin is 32 bytes of 07, written out as 32 escapes in the text.
  ConfigurationCommit commit{.id = "c",
                             .name = "Ändern",
                             .data_room_id = std::string("\xff\0", 2),
                             .data_room_history_pin = std::string(32, '\x07')};
  // Add, change and delete each occur with content and without, followed by a modification that is
  // none of them. An empty add still records that something is added, so the text distinguishes
  // modifications { add {} } from modifications {}.
  commit.modifications = {
      modification(AddModification{element("leaf", node("leaf", ComputeNodeLeaf{true}))}),
      modification(AddModification{}),
      modification(ChangeModification{element("m", AuthenticationMethod{.lumq_pki = PkiPolicy{"P"}})}),
      modification(ChangeModification{}),
      modification(DeleteModification{"old"}),
      modification(DeleteModification{}),
      ConfigurationModification{},
  };
  batch.add("data_room.ConfigurationCommit",
            R"(id: "c" name: "Ändern" data_room_id: "\377\000"
               data_room_history_pin: "\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007\007"
               modifications { add { element { id: "leaf" compute_node { node_name: "leaf" leaf { is_required: true } } } } }
               modifications { add {} }
               modifications { change { element { id: "m" authentication_method { lumq_pki { root_certificate_pem: "P" } } } } }
               modifications { change {} }
               modifications { delete { id: "old" } }
               modifications { delete {} }
               modifications {})",
            commit);
  batch.check();
}

}  // namespace
}  // namespace tessel::test
