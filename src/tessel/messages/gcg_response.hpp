/*
 * Models the protobuf-encoded answer of the driver, from the envelope GcgResponse down to the
 * messages it can hold. As with the requests, a struct holds the values and its describe overload
 * tells the codec which field number fills which member. Decoding yields a GcgResponse whose oneof
 * has at most one member; a reader checks for the failure text, then picks the member for its
 * request by position with the constants in gcg_response_member. Those constants, the type list of
 * the oneof and the table in describe follow one order and have to be changed together.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/identity_endorsement.hpp"
#include "tessel/proto/compiled_once.hpp"
#include "tessel/proto/schema.hpp"

// The driver's answer to one request: a failure text or one response message. The media
// response decompilers decode it (proto::decode_length_delimited) and read the member that
// answers their request.
namespace tessel::messages {

// Says why a room was refused: a text, and optional pointers to the part of the room concerned. A
// reader has to test each optional before using it, as a message may come with the text alone.
struct DataRoomValidationError {
  std::string message{};
  // Optional since 0 is a usable index: a plain integer would make an error about the first
  // permission look like one that names no permission.
  std::optional<std::uint64_t> permission_index{};
  std::optional<std::string> compute_node_id{};
  std::optional<std::string> user_permission_id{};
  std::optional<std::string> attestation_specification_id{};
  std::optional<std::string> authentication_method_id{};
  bool operator==(const DataRoomValidationError&) const = default;
};

constexpr auto describe(proto::Of<DataRoomValidationError>) {
  using M = DataRoomValidationError;
  return proto::message("DataRoomValidationError", proto::string(1, "message", &M::message),
                        proto::field(2, "permission_index", &M::permission_index),
                        proto::string(3, "compute_node_id", &M::compute_node_id),
                        proto::string(4, "user_permission_id", &M::user_permission_id),
                        proto::string(5, "attestation_specification_id", &M::attestation_specification_id),
                        proto::string(6, "authentication_method_id", &M::authentication_method_id));
}

struct CreateDataRoomResponse {
  // Three states are possible: no member, the room id, or the validation error. Finding this
  // message in GcgResponse thus does not mean that a room exists; a refusal can arrive here as
  // well as in the failure text of the envelope.
  proto::Oneof<std::string, DataRoomValidationError> create_data_room_response{};  // the room id (bytes) or why not
  bool operator==(const CreateDataRoomResponse&) const = default;
};

constexpr auto describe(proto::Of<CreateDataRoomResponse>) {
  using M = CreateDataRoomResponse;
  // The first alternative is a bare std::string, so its member has to say that it is bytes on the
  // wire. The error is a message with its own describe and needs no such mark.
  return proto::message(
      "CreateDataRoomResponse",
      proto::oneof("create_data_room_response", &M::create_data_room_response,
                   proto::member<proto::Bytes>(1, "DataRoomId"), proto::member(2, "DataRoomValidationError")));
}

// Answers with the room and, next to it, its commits as a list of their own; the configuration in
// data_room and the commits are not combined here.
struct RetrieveDataRoomResponse {
  std::optional<DataRoom> data_room{};
  // Repeated field: the elements keep the order in which they arrived, and an answer without
  // commits leaves the vector empty.
  std::vector<ConfigurationCommit> commits{};
  std::optional<std::string> high_level_representation{};  // bytes
  bool operator==(const RetrieveDataRoomResponse&) const = default;
};

constexpr auto describe(proto::Of<RetrieveDataRoomResponse>) {
  using M = RetrieveDataRoomResponse;
  return proto::message("RetrieveDataRoomResponse", proto::field(1, "data_room", &M::data_room),
                        proto::field(2, "commits", &M::commits),
                        proto::bytes(3, "high_level_representation", &M::high_level_representation));
}

struct RetrieveCurrentDataRoomConfigurationResponse {
  // Unset when the answer has no field 1, so it has to be tested before it is dereferenced.
  std::optional<DataRoomConfiguration> configuration{};
  // Bytes in a std::string: it may hold zero bytes, so it has to be handled by its size and not as
  // a C string.
  std::string pin{};
  bool operator==(const RetrieveCurrentDataRoomConfigurationResponse&) const = default;
};

constexpr auto describe(proto::Of<RetrieveCurrentDataRoomConfigurationResponse>) {
  using M = RetrieveCurrentDataRoomConfigurationResponse;
  return proto::message("RetrieveCurrentDataRoomConfigurationResponse",
                        proto::field(1, "configuration", &M::configuration), proto::bytes(2, "pin", &M::pin));
}

struct RetrieveDataRoomStatusResponse {
  // Any 32-bit value can appear, including ones a reader does not know, so a switch over it needs
  // a default branch. A status of 0 is also what an answer without the field gives.
  std::int32_t status = 0;  // an enumeration on the wire, held as read
  bool operator==(const RetrieveDataRoomStatusResponse&) const = default;
};

constexpr auto describe(proto::Of<RetrieveDataRoomStatusResponse>) {
  using M = RetrieveDataRoomStatusResponse;
  return proto::message("RetrieveDataRoomStatusResponse", proto::field(1, "status", &M::status));
}

// The answer of several requests (five members of GcgResponse); any content is skipped.
struct EmptyResponse {
  // There are no members to compare, so two of these are equal whichever requests they answer.
  // What was answered shows only in the position within GcgResponse.
  bool operator==(const EmptyResponse&) const = default;
};
// A message without fields: its body is empty, and its presence in the envelope is the whole
// answer.
constexpr auto describe(proto::Of<EmptyResponse>) { return proto::message("EmptyResponse"); }

struct RetrieveAuditLogResponse {
  // The log arrives as one block of bytes; this message does not split it into entries.
  std::string log{};
  bool operator==(const RetrieveAuditLogResponse&) const = default;
};

constexpr auto describe(proto::Of<RetrieveAuditLogResponse>) {
  using M = RetrieveAuditLogResponse;
  return proto::message("RetrieveAuditLogResponse", proto::bytes(1, "log", &M::log));
}

// One element of RetrievePublishedDatasetsResponse. It names the leaf the dataset was published to
// and the hash of the dataset, the same two values that PublishDatasetRequest sends.
struct PublishedDataset {
  std::string leaf_id{};
  std::string user{};
  // A varint of up to 64 bits; 0 also stands for an answer that left the field out.
  std::uint64_t timestamp = 0;
  std::string dataset_hash{};
  bool operator==(const PublishedDataset&) const = default;
};

constexpr auto describe(proto::Of<PublishedDataset>) {
  using M = PublishedDataset;
  return proto::message("PublishedDataset", proto::string(1, "leaf_id", &M::leaf_id),
                        proto::string(2, "user", &M::user), proto::field(3, "timestamp", &M::timestamp),
                        proto::bytes(4, "dataset_hash", &M::dataset_hash));
}

struct RetrievePublishedDatasetsResponse {
  // An empty list is a valid answer and encodes to an empty message. It differs from a failure,
  // which comes as another member of GcgResponse.
  std::vector<PublishedDataset> published_datasets{};
  bool operator==(const RetrievePublishedDatasetsResponse&) const = default;
};

constexpr auto describe(proto::Of<RetrievePublishedDatasetsResponse>) {
  using M = RetrievePublishedDatasetsResponse;
  return proto::message("RetrievePublishedDatasetsResponse",
                        proto::field(1, "published_datasets", &M::published_datasets));
}

struct ExecuteComputeResponse {
  // The id to keep: JobStatusRequest, GetResultsRequest and GetResultsSizeRequest each take it as
  // their job_id.
  std::string job_id{};
  bool operator==(const ExecuteComputeResponse&) const = default;
};

constexpr auto describe(proto::Of<ExecuteComputeResponse>) {
  using M = ExecuteComputeResponse;
  return proto::message("ExecuteComputeResponse", proto::bytes(1, "job_id", &M::job_id));
}

struct JobStatusResponse {
  // Lists the nodes by id instead of giving one overall state. To learn whether a job has
  // finished, a caller looks for the ids it asked for in this list; an empty list means that none
  // is reported complete.
  std::vector<std::string> complete_compute_node_ids{};
  bool operator==(const JobStatusResponse&) const = default;
};

constexpr auto describe(proto::Of<JobStatusResponse>) {
  using M = JobStatusResponse;
  return proto::message("JobStatusResponse",
                        proto::string(1, "complete_compute_node_ids", &M::complete_compute_node_ids));
}

struct GetResultsResponseChunk {
  // One envelope holds at most one chunk, since the oneof has a single member at a time. The
  // message has no offset or end mark, so the order and the end of several chunks have to come
  // from how they are delivered.
  std::string data{};
  bool operator==(const GetResultsResponseChunk&) const = default;
};

constexpr auto describe(proto::Of<GetResultsResponseChunk>) {
  using M = GetResultsResponseChunk;
  return proto::message("GetResultsResponseChunk", proto::bytes(1, "data", &M::data));
}

struct CreateConfigurationCommitResponse {
  // The id that the requests to retrieve, approve and merge a commit take in their field 1.
  std::string commit_id{};
  bool operator==(const CreateConfigurationCommitResponse&) const = default;
};

constexpr auto describe(proto::Of<CreateConfigurationCommitResponse>) {
  using M = CreateConfigurationCommitResponse;
  return proto::message("CreateConfigurationCommitResponse", proto::bytes(1, "commit_id", &M::commit_id));
}

struct RetrieveConfigurationCommitResponse {
  // Independent of the text below: either can be present without the other, so each needs its own
  // test.
  std::optional<ConfigurationCommit> commit{};
  std::optional<std::string> high_level_representation{};  // bytes
  bool operator==(const RetrieveConfigurationCommitResponse&) const = default;
};

constexpr auto describe(proto::Of<RetrieveConfigurationCommitResponse>) {
  using M = RetrieveConfigurationCommitResponse;
  return proto::message("RetrieveConfigurationCommitResponse", proto::field(1, "commit", &M::commit),
                        proto::bytes(2, "high_level_representation", &M::high_level_representation));
}

struct GenerateMergeApprovalSignatureResponse {
  // Raw bytes that fit the values of MergeConfigurationCommitRequest::approval_signatures, which
  // are bytes too and take them without conversion.
  std::string signature{};
  bool operator==(const GenerateMergeApprovalSignatureResponse&) const = default;
};

constexpr auto describe(proto::Of<GenerateMergeApprovalSignatureResponse>) {
  using M = GenerateMergeApprovalSignatureResponse;
  return proto::message("GenerateMergeApprovalSignatureResponse", proto::bytes(1, "signature", &M::signature));
}

struct RetrieveConfigurationCommitApproversResponse {
  // Declared as strings on the wire, unlike the ids of commits and rooms, which are bytes.
  std::vector<std::string> approvers{};
  bool operator==(const RetrieveConfigurationCommitApproversResponse&) const = default;
};

constexpr auto describe(proto::Of<RetrieveConfigurationCommitApproversResponse>) {
  using M = RetrieveConfigurationCommitApproversResponse;
  return proto::message("RetrieveConfigurationCommitApproversResponse", proto::string(1, "approvers", &M::approvers));
}

// Reports the outcome in success, not through the failure member of the envelope. A false is left
// out of the encoding, so an answer with no bytes reads as success = false, index 0 and no value.
struct CasAuxiliaryStateResponse {
  bool success = false;
  std::uint64_t index = 0;
  // Unset and empty are different results here; testing value->empty() without testing the
  // optional first is undefined when there is no value.
  std::optional<std::string> value{};  // bytes
  bool operator==(const CasAuxiliaryStateResponse&) const = default;
};

constexpr auto describe(proto::Of<CasAuxiliaryStateResponse>) {
  using M = CasAuxiliaryStateResponse;
  return proto::message("CasAuxiliaryStateResponse", proto::field(1, "success", &M::success),
                        proto::field(2, "index", &M::index), proto::bytes(3, "value", &M::value));
}

struct AuxiliaryStateValue {
  std::string user{};
  std::uint64_t index = 0;
  // Not optional, unlike CasAuxiliaryStateResponse::value: an element without the field reads as
  // an empty value.
  std::string value{};  // bytes
  bool operator==(const AuxiliaryStateValue&) const = default;
};

constexpr auto describe(proto::Of<AuxiliaryStateValue>) {
  using M = AuxiliaryStateValue;
  return proto::message("AuxiliaryStateValue", proto::string(1, "user", &M::user), proto::field(2, "index", &M::index),
                        proto::bytes(3, "value", &M::value));
}

struct ReadAuxiliaryStateResponse {
  // A list of elements that each name their user. Nothing in the type makes users unique, so a
  // reader that builds a map from it has to decide what a repeated user means.
  std::vector<AuxiliaryStateValue> values{};
  bool operator==(const ReadAuxiliaryStateResponse&) const = default;
};

constexpr auto describe(proto::Of<ReadAuxiliaryStateResponse>) {
  using M = ReadAuxiliaryStateResponse;
  return proto::message("ReadAuxiliaryStateResponse", proto::field(1, "values", &M::values));
}

// The limit and the amount used of one node, both unsigned. A caller that wants the remainder has
// to compare first: with a quota of 100 and 150 used, 100 - 150 wraps to 18446744073709551566.
struct AirlockQuotaInfo {
  std::string airlock_node_id{};
  std::uint64_t quota_bytes = 0;
  std::uint64_t used_quota_bytes = 0;
  bool operator==(const AirlockQuotaInfo&) const = default;
};

constexpr auto describe(proto::Of<AirlockQuotaInfo>) {
  using M = AirlockQuotaInfo;
  return proto::message("AirlockQuotaInfo", proto::string(1, "airlock_node_id", &M::airlock_node_id),
                        proto::field(2, "quota_bytes", &M::quota_bytes),
                        proto::field(3, "used_quota_bytes", &M::used_quota_bytes));
}

struct RetrieveUsedAirlockQuotaResponse {
  // One element per reported node, in the order received; a node is found by its airlock_node_id
  // and not by its index.
  std::vector<AirlockQuotaInfo> airlock_quotas{};
  bool operator==(const RetrieveUsedAirlockQuotaResponse&) const = default;
};

constexpr auto describe(proto::Of<RetrieveUsedAirlockQuotaResponse>) {
  using M = RetrieveUsedAirlockQuotaResponse;
  return proto::message("RetrieveUsedAirlockQuotaResponse", proto::field(1, "airlock_quotas", &M::airlock_quotas));
}

struct GetResultsSizeResponse {
  // A size of 300 encodes as 08 ac 02: key 1 * 8 + 0, then the varint of 300 in two bytes. A size
  // of 0 encodes to an empty message.
  std::uint64_t size_bytes = 0;
  bool operator==(const GetResultsSizeResponse&) const = default;
};

constexpr auto describe(proto::Of<GetResultsSizeResponse>) {
  using M = GetResultsSizeResponse;
  return proto::message("GetResultsSizeResponse", proto::field(1, "size_bytes", &M::size_bytes));
}

// Several members share the type EmptyResponse, so a member is known by its position in
// the variant: gcg_response_member below (for the members 1 to 23 it is the field number).
struct GcgResponse {
  // EmptyResponse stands at positions 6, 8, 10, 14 and 18, so access by that type does not
  // compile; std::get_if has to be given a position. The alternatives are matched to field numbers
  // by their order, which makes this list part of the wire format.
  proto::Oneof<std::string, CreateDataRoomResponse, RetrieveDataRoomResponse,
               RetrieveCurrentDataRoomConfigurationResponse, RetrieveDataRoomStatusResponse, EmptyResponse,
               RetrieveAuditLogResponse, EmptyResponse, RetrievePublishedDatasetsResponse, EmptyResponse,
               ExecuteComputeResponse, JobStatusResponse, GetResultsResponseChunk, EmptyResponse,
               CreateConfigurationCommitResponse, RetrieveConfigurationCommitResponse,
               GenerateMergeApprovalSignatureResponse, EmptyResponse, RetrieveConfigurationCommitApproversResponse,
               CasAuxiliaryStateResponse, ReadAuxiliaryStateResponse, RetrieveUsedAirlockQuotaResponse,
               GetResultsSizeResponse, EndorsementResponse>
      gcg_response{};
  // Compares the position before the content, so an empty answer to publishing and one to
  // unpublishing are unequal although both hold an EmptyResponse.
  bool operator==(const GcgResponse&) const = default;
};

// The positions of GcgResponse::gcg_response (0: no member), for std::get_if<...>.
namespace gcg_response_member {
// A std::string and not a message: the text of the failure. Position 0, before it, means that
// nothing was decoded into the oneof, so a reader has to expect that case too.
inline constexpr std::size_t failure = 1;
inline constexpr std::size_t create_data_room = 2;
inline constexpr std::size_t retrieve_data_room = 3;
inline constexpr std::size_t retrieve_current_data_room_configuration = 4;
inline constexpr std::size_t retrieve_data_room_status = 5;
inline constexpr std::size_t update_data_room_status = 6;
inline constexpr std::size_t retrieve_audit_log = 7;
inline constexpr std::size_t publish_dataset = 8;
inline constexpr std::size_t retrieve_published_datasets = 9;
inline constexpr std::size_t unpublish_dataset = 10;
inline constexpr std::size_t execute_compute = 11;
inline constexpr std::size_t job_status = 12;
inline constexpr std::size_t get_results = 13;
// Named by its number, as its message name in describe is EmptyResponse14. From here to 16 the
// numbers do not run parallel to GcgRequest: creating a commit is asked with field 14 and answered
// with 15, and retrieving one is asked with 15 and answered with 16. From 17 to 23 they agree
// again.
inline constexpr std::size_t empty_14 = 14;
inline constexpr std::size_t create_configuration_commit = 15;
inline constexpr std::size_t retrieve_configuration_commit = 16;
inline constexpr std::size_t generate_merge_approval_signature = 17;
inline constexpr std::size_t merge_configuration_commit = 18;
inline constexpr std::size_t retrieve_configuration_commit_approvers = 19;
inline constexpr std::size_t cas_auxiliary_state = 20;
inline constexpr std::size_t read_auxiliary_state = 21;
inline constexpr std::size_t retrieve_used_airlock_quota = 22;
inline constexpr std::size_t get_results_size = 23;
// The one constant that is not a field number. A member inserted before it, say number 24, would
// take position 24 and move this one to 25, while the field number would stay 101.
inline constexpr std::size_t endorsement = 24;  // field number 101
}  // namespace gcg_response_member

constexpr auto describe(proto::Of<GcgResponse>) {
  using M = GcgResponse;
  // Each proto::member takes the type at the same place in gcg_response, so two entries that trade
  // places would decode one answer as another. Failure names proto::String because a bare
  // std::string could also be bytes. The five entries for EmptyResponse have different names but
  // share one describe.
  return proto::message(
      "GcgResponse",
      proto::oneof("gcg_response", &M::gcg_response, proto::member<proto::String>(1, "Failure"),
                   proto::member(2, "CreateDataRoomResponse"), proto::member(3, "RetrieveDataRoomResponse"),
                   proto::member(4, "RetrieveCurrentDataRoomConfigurationResponse"),
                   proto::member(5, "RetrieveDataRoomStatusResponse"), proto::member(6, "UpdateDataRoomStatusResponse"),
                   proto::member(7, "RetrieveAuditLogResponse"), proto::member(8, "PublishDatasetResponse"),
                   proto::member(9, "RetrievePublishedDatasetsResponse"), proto::member(10, "UnpublishDatasetResponse"),
                   proto::member(11, "ExecuteComputeResponse"), proto::member(12, "JobStatusResponse"),
                   proto::member(13, "GetResultsResponseChunk"), proto::member(14, "EmptyResponse14"),
                   proto::member(15, "CreateConfigurationCommitResponse"),
                   proto::member(16, "RetrieveConfigurationCommitResponse"),
                   proto::member(17, "GenerateMergeApprovalSignatureResponse"),
                   proto::member(18, "MergeConfigurationCommitResponse"),
                   proto::member(19, "RetrieveConfigurationCommitApproversResponse"),
                   proto::member(20, "CasAuxiliaryStateResponse"), proto::member(21, "ReadAuxiliaryStateResponse"),
                   proto::member(22, "RetrieveUsedAirlockQuotaResponse"), proto::member(23, "GetResultsSizeResponse"),
                   proto::member(101, "EndorsementResponse")));
}

}  // namespace tessel::messages

// The matching use with an empty first argument is in gcg_response.cpp, which has to be linked
// wherever this header's codec is used.
TESSEL_PROTO_COMPILED_ONCE(extern, tessel::messages::GcgResponse)
