/*
 * Checks the C++ request, response, authentication and settings messages against protoc, with each
 * message also written out in protobuf text format. Each test fills one ProtocBatch with rows of
 * schema type name, text and C++ value, then calls check() once the rows are in. The text names
 * its fields as the schema does, while many of the C++ values are filled by position, so members
 * put in the wrong order show up as a mismatch between the two. A new field or message kind needs
 * to be set on both sides of a row to be covered.
 */
#include <gtest/gtest.h>

#include "../support/protoc.hpp"
#include "driver_builders.hpp"

namespace tessel::test {
namespace {

namespace member = gcg_response_member;

// The three endorsements are filled by position, and the text in the UserAuth test reads them as
// personal_pki, lumq_pki and dcr_secret. Their contents differ (nothing, 01 and 02), so exchanging
// two of them changes the message and can't pass unnoticed.
UserAuth every_user_auth_field() {
  // The byte FF never occurs in valid UTF-8, so this value shows that the certificate field takes
  // arbitrary bytes even though it normally carries PEM text.
  return UserAuth{.pki = Pki{"-----BEGIN\xff", "s", "m"},
                  .enclave_endorsements = EnclaveEndorsements{EnclaveEndorsement{}, EnclaveEndorsement{"\x01"},
                                                              EnclaveEndorsement{"\x02"}}};
}

TEST(DriverProtocCrossCheck, UserAuth) {
  ProtocBatch batch("proto");
  // A default UserAuth has to match the empty text: neither pki nor enclave_endorsements may be
  // written, not even as a submessage of length zero.
  batch.add("gcg.UserAuth", "", UserAuth{});
  // The raw string keeps its backslashes, so it is the text-format parser that reads the octal
  // escapes: \377 is 3*64 + 7*8 + 7 = 255, the \xff of the C++ value. The bare personal_pki {}
  // stands for an endorsement that is present without content, which is not the same as one that
  // is left out.
  batch.add("gcg.UserAuth",
            R"(pki { cert_chain_pem: "-----BEGIN\377" signature: "s" id_mac: "m" }
                   enclave_endorsements { personal_pki {} lumq_pki { endorsement_certificate_der: "\001" }
                   dcr_secret { endorsement_certificate_der: "\002" } })",
            every_user_auth_field());
  batch.check();
}

// Request kinds get rows of their own because a wrong field number in one of them would go unseen
// in rows that use another. Most rows set just enough fields to tell the members of that request
// apart.
TEST(DriverProtocCrossCheck, EveryRequestKind) {
  ProtocBatch batch("proto");
  // The values are positional: code, show_organization_logo, require_password, dcr_kind. The text
  // states the kind as the number 5, which ties the constant kd_media_dcr_kind to that value. The
  // code of -1 covers a negative integer, which goes out as a ten-byte varint.
  batch.add("gcg.DataRoomSettings", "code: -1 show_organization_logo: true require_password: true dcr_kind: 5",
            DataRoomSettings{-1, true, true, kd_media_dcr_kind});

  // The parameters and extra entries are listed here in the order of the text, but a std::map
  // iterates by key, so "generate_audience.json" comes before "lal_audience.json" and "e" before
  // "k". The row can match only if the order of map entries is evened out or ignored when the two
  // sides are compared. The empty node id, the empty parameter content and the empty BytesPair
  // cover entries that must survive although they hold nothing.
  const ExecuteComputeRequest compute{
      .data_room_id = "\x01",
      .compute_node_ids = {"n", ""},
      .flag = true,
      .scope_id = "\x02",
      .parameters = {{"lal_audience.json", "{}"}, {"generate_audience.json", ""}},
      .extra_entries = {{"k", BytesPair{"f", "s"}}, {"e", BytesPair{}}},
  };
  // Holds the fields alone; the kinds table puts execute_compute_request { } around them. Text
  // format writes a map entry as a submessage with key and value, and repeats the field name for
  // every element of a list, so the empty node id needs its own compute_node_ids: "".
  const std::string compute_text =
      R"(data_room_id: "\001" compute_node_ids: "n" compute_node_ids: "" flag: true scope_id: "\002"
         parameters { key: "lal_audience.json" value: "{}" } parameters { key: "generate_audience.json" value: "" }
         extra_entries { key: "k" value { first: "f" second: "s" } } extra_entries { key: "e" value {} })";
  ExecuteDevelopmentComputeRequest development{.data_room_id = "\x01", .parameters = {{"p", "v"}}};

  // The text is a std::string, not a const char*, because the compute row is concatenated at run
  // time and the table has to own the result. Rows with an explicit empty value, such as metadata:
  // "", check that an optional field set to empty is still sent. The index 18446744073709551615 is
  // 2^64 - 1, the largest value of an unsigned 64-bit field. The first row has authentication but
  // no request, and endorsement_request {} has a request whose own choice is left open.
  const std::pair<std::string, GcgRequest> kinds[] = {
      {"user_auth {}", GcgRequest{.user_auth = UserAuth{}}},
      {R"(user_auth { pki { signature: "s" } }
          create_data_room_request { data_room { id: "r" } high_level_representation: "{}" metadata: "\002\020\001" })",
       request(CreateDataRoomRequest{DataRoom{.id = "r"}, "{}", std::string("\x02\x10\x01")},
               UserAuth{.pki = Pki{.signature = "s"}})},
      {"create_data_room_request { metadata: \"\" }", request(CreateDataRoomRequest{.metadata = ""})},
      {R"(retrieve_data_room_request { data_room_id: "\252\273" })", request(RetrieveDataRoomRequest{"\xaa\xbb"})},
      {R"(retrieve_current_data_room_configuration_request { data_room_id: "r" })",
       request(RetrieveCurrentDataRoomConfigurationRequest{"r"})},
      {R"(retrieve_data_room_status_request { data_room_id: "r" })", request(RetrieveDataRoomStatusRequest{"r"})},
      {R"(update_data_room_status_request { data_room_id: "r" status: -1 })",
       request(UpdateDataRoomStatusRequest{"r", -1})},
      {R"(retrieve_audit_log_request { data_room_id: "r" })", request(RetrieveAuditLogRequest{"r"})},
      {R"(publish_dataset_request { dataset_hash: "\001" data_room_id: "\002" leaf_id: "matching"
          encryption_key: "\003" scope_id: "\004" })",
       request(PublishDatasetRequest{"\x01", "\x02", "matching", "\x03", "\x04"})},
      {R"(retrieve_published_datasets_request { data_room_id: "r" })", request(RetrievePublishedDatasetsRequest{"r"})},
      {R"(unpublish_dataset_request { data_room_id: "r" leaf_id: "segments" })",
       request(UnpublishDatasetRequest{"r", "segments"})},
      {"execute_compute_request { " + compute_text + " }", request(compute)},
      {R"(job_status_request { job_id: "j" })", request(JobStatusRequest{"j"})},
      {R"(get_results_request { job_id: "j" compute_node_id: "n" })", request(GetResultsRequest{"j", "n"})},
      {R"(create_configuration_commit_request { commit { id: "c" } high_level_representation: "" })",
       request(CreateConfigurationCommitRequest{ConfigurationCommit{.id = "c"}, ""})},
      {R"(retrieve_configuration_commit_request { commit_id: "c" })", request(RetrieveConfigurationCommitRequest{"c"})},
      {R"(execute_development_compute_request { data_room_id: "\001" parameters { key: "p" value: "v" } })",
       request(development)},
      {R"(generate_merge_approval_signature_request { commit_id: "c" })",
       request(GenerateMergeApprovalSignatureRequest{"c"})},
      {R"(merge_configuration_commit_request { commit_id: "c" approval_signatures { key: "u" value: "\377" }
          high_level_representation: "{}" })",
       request(MergeConfigurationCommitRequest{"c", {{"u", "\xff"}}, "{}"})},
      {R"(retrieve_configuration_commit_approvers_request { commit_id: "c" })",
       request(RetrieveConfigurationCommitApproversRequest{"c"})},
      {R"(cas_auxiliary_state_request { data_room_id: "r" index: 18446744073709551615 value: "" })",
       request(CasAuxiliaryStateRequest{"r", 18446744073709551615u, ""})},
      {R"(read_auxiliary_state_request { data_room_id: "r" })", request(ReadAuxiliaryStateRequest{"r"})},
      {R"(retrieve_used_airlock_quota_request { data_room_id: "r" })", request(RetrieveUsedAirlockQuotaRequest{"r"})},
      {R"(get_results_size_request { job_id: "j" compute_node_id: "n" })", request(GetResultsSizeRequest{"j", "n"})},
      {"endorsement_request {}", request(EndorsementRequest{})},
      {R"(endorsement_request { pki_endorsement_request { certificate_signing_request_der: "\001" } })",
       request(EndorsementRequest{PkiEndorsementRequest{"\x01"}})},
      {R"(endorsement_request { dcr_secret_endorsement_request { dcr_secret: "\002" } })",
       request(EndorsementRequest{DcrSecretEndorsementRequest{"\x02"}})},
  };
  // The rows share one top-level type, so its name is given once here and each text starts
  // directly with the fields of GcgRequest.
  for (const auto& [text, value] : kinds) batch.add("gcg.GcgRequest", text, value);
  batch.check();
}

// The template argument of response names the member to fill. Answers without content, such as
// publish_dataset, are therefore built with no argument and still come out as different members.
TEST(DriverProtocCrossCheck, EveryResponseKind) {
  ProtocBatch batch("proto");
  // The second commit is empty but remains an element of the list, so the text needs a bare
  // commits {} after the one with an id. Leaving it out would turn two commits into one.
  RetrieveDataRoomResponse retrieved{.data_room = DataRoom{.id = "r"},
                                     .commits = {ConfigurationCommit{.id = "c"}, ConfigurationCommit{}},
                                     .high_level_representation = "{}"};
  // Some rows depend on how the value is spelled. The ö of the failure text is the two UTF-8 bytes
  // C3 B6. The result chunk is built with std::string(1, '\0') because a plain "\0" literal would
  // be read as an empty string. permission_index: 0 and authentication_method_id: "" are present
  // although they hold default values, so they must not be dropped. The quota 1099511627776 is
  // 1ull << 40 and does not fit in 32 bits.
  const std::pair<std::string, GcgResponse> kinds[] = {
      {"", GcgResponse{}},
      {R"(failure: "nö")", response<member::failure>("n\xc3\xb6")},
      {R"(create_data_room_response { data_room_id: "\001" })",
       response<member::create_data_room>(CreateDataRoomResponse{"\x01"})},
      {R"(create_data_room_response { data_room_validation_error { message: "m" permission_index: 0
          compute_node_id: "n" user_permission_id: "u" attestation_specification_id: "a" authentication_method_id: "" } })",
       response<member::create_data_room>(CreateDataRoomResponse{DataRoomValidationError{"m", 0, "n", "u", "a", ""}})},
      {R"(retrieve_data_room_response { data_room { id: "r" } commits { id: "c" } commits {}
          high_level_representation: "{}" })",
       response<member::retrieve_data_room>(retrieved)},
      {R"(retrieve_current_data_room_configuration_response { configuration { elements { id: "e" } } pin: "\007" })",
       response<member::retrieve_current_data_room_configuration>(RetrieveCurrentDataRoomConfigurationResponse{
           DataRoomConfiguration{{ConfigurationElement{.id = "e"}}}, "\x07"})},
      {"retrieve_data_room_status_response { status: 7 }",
       response<member::retrieve_data_room_status>(RetrieveDataRoomStatusResponse{7})},
      {"update_data_room_status_response {}", response<member::update_data_room_status>()},
      {R"(retrieve_audit_log_response { log: "l" })",
       response<member::retrieve_audit_log>(RetrieveAuditLogResponse{"l"})},
      {"publish_dataset_response {}", response<member::publish_dataset>()},
      {R"(retrieve_published_datasets_response { published_datasets { leaf_id: "l" user: "u" timestamp: 5
          dataset_hash: "\001" } published_datasets {} })",
       response<member::retrieve_published_datasets>(
           RetrievePublishedDatasetsResponse{{PublishedDataset{"l", "u", 5, "\x01"}, PublishedDataset{}}})},
      {"unpublish_dataset_response {}", response<member::unpublish_dataset>()},
      {R"(execute_compute_response { job_id: "\001\002" })",
       response<member::execute_compute>(ExecuteComputeResponse{"\x01\x02"})},
      {R"(job_status_response { complete_compute_node_ids: "a" complete_compute_node_ids: "" })",
       response<member::job_status>(JobStatusResponse{{"a", ""}})},
      {R"(get_results_response_chunk { data: "\000" })",
       response<member::get_results>(GetResultsResponseChunk{std::string(1, '\0')})},
      {"empty_response_14 {}", response<member::empty_14>()},
      {R"(create_configuration_commit_response { commit_id: "c" })",
       response<member::create_configuration_commit>(CreateConfigurationCommitResponse{"c"})},
      {R"(retrieve_configuration_commit_response { commit { name: "n" } high_level_representation: "" })",
       response<member::retrieve_configuration_commit>(
           RetrieveConfigurationCommitResponse{ConfigurationCommit{.name = "n"}, ""})},
      {R"(generate_merge_approval_signature_response { signature: "s" })",
       response<member::generate_merge_approval_signature>(GenerateMergeApprovalSignatureResponse{"s"})},
      {"merge_configuration_commit_response {}", response<member::merge_configuration_commit>()},
      {R"(retrieve_configuration_commit_approvers_response { approvers: "a@b" })",
       response<member::retrieve_configuration_commit_approvers>(
           RetrieveConfigurationCommitApproversResponse{{"a@b"}})},
      {R"(cas_auxiliary_state_response { success: true index: 3 value: "" })",
       response<member::cas_auxiliary_state>(CasAuxiliaryStateResponse{true, 3, ""})},
      {R"(read_auxiliary_state_response { values { user: "u" index: 1 value: "v" } values {} })",
       response<member::read_auxiliary_state>(ReadAuxiliaryStateResponse{{AuxiliaryStateValue{"u", 1, "v"}, {}}})},
      {R"(retrieve_used_airlock_quota_response { airlock_quotas { airlock_node_id: "a" quota_bytes: 1099511627776
          used_quota_bytes: 1 } })",
       response<member::retrieve_used_airlock_quota>(
           RetrieveUsedAirlockQuotaResponse{{AirlockQuotaInfo{"a", 1ull << 40, 1}}})},
      {"get_results_size_response { size_bytes: 9 }", response<member::get_results_size>(GetResultsSizeResponse{9})},
      {R"(endorsement_response { pki_endorsement_response { pki_endorsement { endorsement_certificate_der: "\001" } } })",
       response<member::endorsement>(EndorsementResponse{PkiEndorsementResponse{EnclaveEndorsement{"\x01"}}})},
      {R"(endorsement_response { dcr_secret_endorsement_response { dcr_secret_endorsement {} dcr_secret_id: "d" } })",
       response<member::endorsement>(EndorsementResponse{DcrSecretEndorsementResponse{EnclaveEndorsement{}, "d"}})},
  };
  // Unlike the request table, this one includes the empty text: a GcgResponse with no member set
  // has no other field to write, so it matches a message of zero bytes.
  for (const auto& [text, value] : kinds) batch.add("gcg.GcgResponse", text, value);
  batch.check();
}

}  // namespace
}  // namespace tessel::test
