/*
 * Models one protobuf-encoded driver request, from the envelope GcgRequest down to the requests it
 * can carry. A message is a plain struct of values plus a constexpr describe overload that pairs
 * its members with field numbers and wire kinds; the codec works from that table, so the two have
 * to change together. A caller fills one request struct, puts it in the oneof of GcgRequest beside
 * the authentication and encodes the envelope. The numbers and wire kinds are the contract with
 * the driver, while the quoted names do not reach the wire. DataRoomSettings stands apart: it is
 * encoded on its own and travels as opaque bytes.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/identity_endorsement.hpp"
#include "tessel/messages/user_auth.hpp"
#include "tessel/proto/compiled_once.hpp"
#include "tessel/proto/schema.hpp"

// The driver request: the caller's authentication and one request. The media request
// compilers build the members marked "built"; the others complete the wire format. Many
// fields are bytes that hold text (ids, hashes): bytes and strings encode alike.
namespace tessel::messages {

// What a created room is shown with; carried length-delimited in the metadata bytes of
// CreateDataRoomRequest, never as a nested message.
struct DataRoomSettings {
  // Plain members have no presence: a zero, a false or an empty string is left out of the
  // encoding, so a reader cannot tell it from a member that was never set.
  std::int32_t code = 0;
  bool show_organization_logo = false;
  bool require_password = false;
  std::int32_t dcr_kind = 0;
  bool operator==(const DataRoomSettings&) const = default;
};

// The unnamed parameter only selects the overload. Its type names a struct of this namespace, so
// an unqualified call finds describe by argument-dependent lookup; an overload therefore has to
// stay in the namespace of its struct.
constexpr auto describe(proto::Of<DataRoomSettings>) {
  using M = DataRoomSettings;
  // Settings with only dcr_kind = 4 encode as 20 04: the key is 4 * 8 + 0 = 0x20 (field 4,
  // varint), then comes the value. The three members at their defaults add nothing.
  return proto::message("DataRoomSettings", proto::field(1, "code", &M::code),
                        proto::field(2, "show_organization_logo", &M::show_organization_logo),
                        proto::field(3, "require_password", &M::require_password),
                        proto::field(4, "dcr_kind", &M::dcr_kind));
}

// DataRoomSettings::dcr_kind of each media family.
inline constexpr std::int32_t lookalike_media_dcr_kind = 3;
inline constexpr std::int32_t media_insights_dcr_kind = 4;
inline constexpr std::int32_t kd_media_dcr_kind = 5;

// Built.
struct CreateDataRoomRequest {
  std::optional<DataRoom> data_room{};
  std::optional<std::string> high_level_representation{};  // the room's JSON text
  // Holds bytes that are already encoded, so they carry their own length inside the length of this
  // field. Settings with only dcr_kind = 4 make the whole field 1a 03 02 20 04: key 3 * 8 + 2,
  // three bytes of content, then the prefix 02 and the two bytes of the settings.
  std::optional<std::string> metadata{};                   // DataRoomSettings, length-delimited
  bool operator==(const CreateDataRoomRequest&) const = default;
};

constexpr auto describe(proto::Of<CreateDataRoomRequest>) {
  using M = CreateDataRoomRequest;
  return proto::message("CreateDataRoomRequest", proto::field(1, "data_room", &M::data_room),
                        proto::bytes(2, "high_level_representation", &M::high_level_representation),
                        proto::bytes(3, "metadata", &M::metadata));
}

// Built.
struct RetrieveDataRoomRequest {
  // An empty id encodes to a message of no bytes, so the id has to be filled in before encoding
  // for the driver to receive one.
  std::string data_room_id{};
  bool operator==(const RetrieveDataRoomRequest&) const = default;
};

constexpr auto describe(proto::Of<RetrieveDataRoomRequest>) {
  using M = RetrieveDataRoomRequest;
  return proto::message("RetrieveDataRoomRequest", proto::bytes(1, "data_room_id", &M::data_room_id));
}

// For the same room this encodes to the same bytes as RetrieveDataRoomRequest, and so do the
// status, audit log, published datasets, auxiliary state reading and airlock quota requests: each
// holds just a room id in field 1. Only the member number in GcgRequest tells the driver which one
// is meant.
struct RetrieveCurrentDataRoomConfigurationRequest {
  std::string data_room_id{};
  bool operator==(const RetrieveCurrentDataRoomConfigurationRequest&) const = default;
};

constexpr auto describe(proto::Of<RetrieveCurrentDataRoomConfigurationRequest>) {
  using M = RetrieveCurrentDataRoomConfigurationRequest;
  return proto::message("RetrieveCurrentDataRoomConfigurationRequest",
                        proto::bytes(1, "data_room_id", &M::data_room_id));
}

struct RetrieveDataRoomStatusRequest {
  std::string data_room_id{};
  bool operator==(const RetrieveDataRoomStatusRequest&) const = default;
};

constexpr auto describe(proto::Of<RetrieveDataRoomStatusRequest>) {
  using M = RetrieveDataRoomStatusRequest;
  return proto::message("RetrieveDataRoomStatusRequest", proto::bytes(1, "data_room_id", &M::data_room_id));
}

struct UpdateDataRoomStatusRequest {
  std::string data_room_id{};
  // Status 0 is the default and leaves no trace on the wire: the driver then receives the room id
  // alone. A negative value would be sign-extended and take ten bytes.
  std::int32_t status = 0;  // an enumeration on the wire; its values are not named here
  bool operator==(const UpdateDataRoomStatusRequest&) const = default;
};

constexpr auto describe(proto::Of<UpdateDataRoomStatusRequest>) {
  using M = UpdateDataRoomStatusRequest;
  return proto::message("UpdateDataRoomStatusRequest", proto::bytes(1, "data_room_id", &M::data_room_id),
                        proto::field(2, "status", &M::status));
}

struct RetrieveAuditLogRequest {
  std::string data_room_id{};
  bool operator==(const RetrieveAuditLogRequest&) const = default;
};

constexpr auto describe(proto::Of<RetrieveAuditLogRequest>) {
  using M = RetrieveAuditLogRequest;
  return proto::message("RetrieveAuditLogRequest", proto::bytes(1, "data_room_id", &M::data_room_id));
}

// Built. The dataset hash comes first on the wire, before the room id.
struct PublishDatasetRequest {
  // The five members share one type, so swapping two of them in a positional initializer compiles
  // without complaint and sends a hash as a room id. Naming the members when filling the struct
  // avoids that.
  std::string dataset_hash{};
  std::string data_room_id{};
  std::string leaf_id{};
  std::string encryption_key{};
  std::string scope_id{};
  bool operator==(const PublishDatasetRequest&) const = default;
};

constexpr auto describe(proto::Of<PublishDatasetRequest>) {
  using M = PublishDatasetRequest;
  // Only leaf_id is declared a string here. The field numbers follow the order of the members, and
  // a change to either number or order in this table alters what the driver reads.
  return proto::message("PublishDatasetRequest", proto::bytes(1, "dataset_hash", &M::dataset_hash),
                        proto::bytes(2, "data_room_id", &M::data_room_id), proto::string(3, "leaf_id", &M::leaf_id),
                        proto::bytes(4, "encryption_key", &M::encryption_key),
                        proto::bytes(5, "scope_id", &M::scope_id));
}

// Built.
struct RetrievePublishedDatasetsRequest {
  std::string data_room_id{};
  bool operator==(const RetrievePublishedDatasetsRequest&) const = default;
};

constexpr auto describe(proto::Of<RetrievePublishedDatasetsRequest>) {
  using M = RetrievePublishedDatasetsRequest;
  return proto::message("RetrievePublishedDatasetsRequest", proto::bytes(1, "data_room_id", &M::data_room_id));
}

// Built.
struct UnpublishDatasetRequest {
  // Here the room id is field 1 and the leaf id field 2, unlike PublishDatasetRequest, where they
  // are fields 2 and 3; code that builds one cannot be copied to the other by position.
  std::string data_room_id{};
  std::string leaf_id{};
  bool operator==(const UnpublishDatasetRequest&) const = default;
};

constexpr auto describe(proto::Of<UnpublishDatasetRequest>) {
  using M = UnpublishDatasetRequest;
  return proto::message("UnpublishDatasetRequest", proto::bytes(1, "data_room_id", &M::data_room_id),
                        proto::string(2, "leaf_id", &M::leaf_id));
}

// The value type of ComputeRequestLayout::extra_entries. It is a message rather than a plain
// string, so in a map entry its two fields are wrapped in a length of their own.
struct BytesPair {
  std::string first{};
  std::string second{};
  bool operator==(const BytesPair&) const = default;
};

constexpr auto describe(proto::Of<BytesPair>) {
  using M = BytesPair;
  return proto::message("BytesPair", proto::bytes(1, "first", &M::first), proto::bytes(2, "second", &M::second));
}

// The layout of the two requests that run computations; they differ only in their names.
// Map entries go out in key order, an entry's empty key or value (a BytesPair of two
// empty strings) left out.
template <class Name>
struct ComputeRequestLayout {
  std::string data_room_id{};
  // A repeated field: the ids go out one by one in the order of the vector, each with its own key
  // and length. An empty vector writes nothing.
  std::vector<std::string> compute_node_ids{};
  bool flag = false;
  std::string scope_id{};
  // Being a std::map, it holds one content per file name, and its sorted order makes the encoding
  // independent of the order in which files were added.
  std::map<std::string, std::string> parameters{};  // file name to content (bytes)
  // The entry "k" with the pair of "" and "b" is written as 32 08 0a 01 6b 12 03 12 01 62: key 6 *
  // 8 + 2, eight bytes of entry, the map key as field 1, then the pair as field 2, whose empty
  // first half is left out.
  std::map<std::string, BytesPair> extra_entries{};
  bool operator==(const ComputeRequestLayout&) const = default;
};

// One overload serves both instantiations; Name takes part only through the message name it
// supplies.
template <class Name>
constexpr auto describe(proto::Of<ComputeRequestLayout<Name>>) {
  using M = ComputeRequestLayout<Name>;
  // The type std::string alone does not say whether a map value is bytes or text, so parameters
  // names proto::Bytes explicitly. The values of extra_entries are messages and need no such hint.
  return proto::message(Name::value, proto::bytes(1, "data_room_id", &M::data_room_id),
                        proto::string(2, "compute_node_ids", &M::compute_node_ids), proto::field(3, "flag", &M::flag),
                        proto::bytes(4, "scope_id", &M::scope_id),
                        proto::map<proto::Bytes>(5, "parameters", &M::parameters),
                        proto::map(6, "extra_entries", &M::extra_entries));
}

// A tag type, used as a template argument and not stored in a message. Two tags make two unrelated
// types out of one layout, so the oneof of GcgRequest can tell an ExecuteComputeRequest from its
// development twin by type.
struct ExecuteComputeName {
  static constexpr std::string_view value = "ExecuteComputeRequest";
};
struct ExecuteDevelopmentComputeName {
  static constexpr std::string_view value = "ExecuteDevelopmentComputeRequest";
};

// Built.
using ExecuteComputeRequest = ComputeRequestLayout<ExecuteComputeName>;
using ExecuteDevelopmentComputeRequest = ComputeRequestLayout<ExecuteDevelopmentComputeName>;

// Carries the id that ExecuteComputeResponse returned as job_id, in the same bytes form.
struct JobStatusRequest {
  std::string job_id{};
  bool operator==(const JobStatusRequest&) const = default;
};

constexpr auto describe(proto::Of<JobStatusRequest>) {
  using M = JobStatusRequest;
  return proto::message("JobStatusRequest", proto::bytes(1, "job_id", &M::job_id));
}

struct GetResultsRequest {
  std::string job_id{};
  // Declared as bytes in the table below, whereas compute_node_ids of ComputeRequestLayout are
  // strings. The encoded form is the same, so an id used there can be passed here unchanged.
  std::string compute_node_id{};
  bool operator==(const GetResultsRequest&) const = default;
};

constexpr auto describe(proto::Of<GetResultsRequest>) {
  using M = GetResultsRequest;
  return proto::message("GetResultsRequest", proto::bytes(1, "job_id", &M::job_id),
                        proto::bytes(2, "compute_node_id", &M::compute_node_id));
}

struct CreateConfigurationCommitRequest {
  // Optional because a nested message has presence: an unset commit writes no field 1 at all,
  // while a commit whose members are at their defaults still differs from it in memory and in
  // operator==.
  std::optional<ConfigurationCommit> commit{};
  std::optional<std::string> high_level_representation{};
  bool operator==(const CreateConfigurationCommitRequest&) const = default;
};

constexpr auto describe(proto::Of<CreateConfigurationCommitRequest>) {
  using M = CreateConfigurationCommitRequest;
  return proto::message("CreateConfigurationCommitRequest", proto::field(1, "commit", &M::commit),
                        proto::bytes(2, "high_level_representation", &M::high_level_representation));
}

// Shares its encoding with GenerateMergeApprovalSignatureRequest and
// RetrieveConfigurationCommitApproversRequest: the commit id in field 1. The envelope's member
// number alone separates them.
struct RetrieveConfigurationCommitRequest {
  std::string commit_id{};
  bool operator==(const RetrieveConfigurationCommitRequest&) const = default;
};

constexpr auto describe(proto::Of<RetrieveConfigurationCommitRequest>) {
  using M = RetrieveConfigurationCommitRequest;
  return proto::message("RetrieveConfigurationCommitRequest", proto::bytes(1, "commit_id", &M::commit_id));
}

struct GenerateMergeApprovalSignatureRequest {
  std::string commit_id{};
  bool operator==(const GenerateMergeApprovalSignatureRequest&) const = default;
};

constexpr auto describe(proto::Of<GenerateMergeApprovalSignatureRequest>) {
  using M = GenerateMergeApprovalSignatureRequest;
  return proto::message("GenerateMergeApprovalSignatureRequest", proto::bytes(1, "commit_id", &M::commit_id));
}

struct MergeConfigurationCommitRequest {
  std::string commit_id{};
  // Each entry is a small message of key and value. The entry "a" with the value "xy" is written
  // as 12 07 0a 01 61 12 02 78 79: three bytes for the key field and four for the value field make
  // the 7.
  std::map<std::string, std::string> approval_signatures{};  // bytes values
  std::optional<std::string> high_level_representation{};
  bool operator==(const MergeConfigurationCommitRequest&) const = default;
};

constexpr auto describe(proto::Of<MergeConfigurationCommitRequest>) {
  using M = MergeConfigurationCommitRequest;
  // The map needs proto::Bytes for its values, as the struct holds them in std::string, which
  // would fit text as well.
  return proto::message("MergeConfigurationCommitRequest", proto::bytes(1, "commit_id", &M::commit_id),
                        proto::map<proto::Bytes>(2, "approval_signatures", &M::approval_signatures),
                        proto::bytes(3, "high_level_representation", &M::high_level_representation));
}

struct RetrieveConfigurationCommitApproversRequest {
  std::string commit_id{};
  bool operator==(const RetrieveConfigurationCommitApproversRequest&) const = default;
};

constexpr auto describe(proto::Of<RetrieveConfigurationCommitApproversRequest>) {
  using M = RetrieveConfigurationCommitApproversRequest;
  return proto::message("RetrieveConfigurationCommitApproversRequest", proto::bytes(1, "commit_id", &M::commit_id));
}

struct CasAuxiliaryStateRequest {
  std::string data_room_id{};
  std::uint64_t index = 0;
  // Optional keeps "no value" apart from an empty value, a difference that a plain std::string
  // could not hold. The index before it has no presence, so 0 and unset are the same.
  std::optional<std::string> value{};
  bool operator==(const CasAuxiliaryStateRequest&) const = default;
};

constexpr auto describe(proto::Of<CasAuxiliaryStateRequest>) {
  using M = CasAuxiliaryStateRequest;
  return proto::message("CasAuxiliaryStateRequest", proto::bytes(1, "data_room_id", &M::data_room_id),
                        proto::field(2, "index", &M::index), proto::bytes(3, "value", &M::value));
}

struct ReadAuxiliaryStateRequest {
  std::string data_room_id{};
  bool operator==(const ReadAuxiliaryStateRequest&) const = default;
};

constexpr auto describe(proto::Of<ReadAuxiliaryStateRequest>) {
  using M = ReadAuxiliaryStateRequest;
  return proto::message("ReadAuxiliaryStateRequest", proto::bytes(1, "data_room_id", &M::data_room_id));
}

struct RetrieveUsedAirlockQuotaRequest {
  std::string data_room_id{};
  bool operator==(const RetrieveUsedAirlockQuotaRequest&) const = default;
};

constexpr auto describe(proto::Of<RetrieveUsedAirlockQuotaRequest>) {
  using M = RetrieveUsedAirlockQuotaRequest;
  return proto::message("RetrieveUsedAirlockQuotaRequest", proto::bytes(1, "data_room_id", &M::data_room_id));
}

// Has the same members and numbers as GetResultsRequest, yet is a type of its own: the type chosen
// decides the member number, 23 here against 13 there.
struct GetResultsSizeRequest {
  std::string job_id{};
  std::string compute_node_id{};
  bool operator==(const GetResultsSizeRequest&) const = default;
};

constexpr auto describe(proto::Of<GetResultsSizeRequest>) {
  using M = GetResultsSizeRequest;
  return proto::message("GetResultsSizeRequest", proto::bytes(1, "job_id", &M::job_id),
                        proto::bytes(2, "compute_node_id", &M::compute_node_id));
}

// Encoded length-delimited (proto::encode_length_delimited) and handed to the caller. The
// request is written after the authentication.
struct GcgRequest {
  // Left unset, field 1 is missing from the encoding and the request member comes first.
  std::optional<UserAuth> user_auth{};
  // At most one request is held; assigning another replaces it, and a default-constructed envelope
  // holds none. The order of the types matters, because describe attaches its numbers to them by
  // position. With position 0 for no member, a request with a number from 2 to 23 sits at that
  // number less one, and EndorsementRequest, number 101, at position 23.
  proto::Oneof<CreateDataRoomRequest, RetrieveDataRoomRequest, RetrieveCurrentDataRoomConfigurationRequest,
               RetrieveDataRoomStatusRequest, UpdateDataRoomStatusRequest, RetrieveAuditLogRequest,
               PublishDatasetRequest, RetrievePublishedDatasetsRequest, UnpublishDatasetRequest, ExecuteComputeRequest,
               JobStatusRequest, GetResultsRequest, CreateConfigurationCommitRequest,
               RetrieveConfigurationCommitRequest, ExecuteDevelopmentComputeRequest,
               GenerateMergeApprovalSignatureRequest, MergeConfigurationCommitRequest,
               RetrieveConfigurationCommitApproversRequest, CasAuxiliaryStateRequest, ReadAuxiliaryStateRequest,
               RetrieveUsedAirlockQuotaRequest, GetResultsSizeRequest, EndorsementRequest>
      gcg_request{};
  bool operator==(const GcgRequest&) const = default;
};

constexpr auto describe(proto::Of<GcgRequest>) {
  using M = GcgRequest;
  // The members are listed in exactly the order of the types in gcg_request, as proto::member
  // gives a number and a name but no type. A new request goes into both lists at the same place.
  // For example, a RetrieveDataRoomRequest with the id "ab" and no authentication encodes as 1a 04
  // 0a 02 61 62, and as 06 1a 04 0a 02 61 62 once length-delimited. Numbers from 16 up need a key
  // of two bytes: 101 gives 101 * 8 + 2 = 810, written aa 06.
  return proto::message(
      "GcgRequest", proto::field(1, "user_auth", &M::user_auth),
      proto::oneof("gcg_request", &M::gcg_request, proto::member(2, "CreateDataRoomRequest"),
                   proto::member(3, "RetrieveDataRoomRequest"),
                   proto::member(4, "RetrieveCurrentDataRoomConfigurationRequest"),
                   proto::member(5, "RetrieveDataRoomStatusRequest"), proto::member(6, "UpdateDataRoomStatusRequest"),
                   proto::member(7, "RetrieveAuditLogRequest"), proto::member(8, "PublishDatasetRequest"),
                   proto::member(9, "RetrievePublishedDatasetsRequest"), proto::member(10, "UnpublishDatasetRequest"),
                   proto::member(11, "ExecuteComputeRequest"), proto::member(12, "JobStatusRequest"),
                   proto::member(13, "GetResultsRequest"), proto::member(14, "CreateConfigurationCommitRequest"),
                   proto::member(15, "RetrieveConfigurationCommitRequest"),
                   proto::member(16, "ExecuteDevelopmentComputeRequest"),
                   proto::member(17, "GenerateMergeApprovalSignatureRequest"),
                   proto::member(18, "MergeConfigurationCommitRequest"),
                   proto::member(19, "RetrieveConfigurationCommitApproversRequest"),
                   proto::member(20, "CasAuxiliaryStateRequest"), proto::member(21, "ReadAuxiliaryStateRequest"),
                   proto::member(22, "RetrieveUsedAirlockQuotaRequest"), proto::member(23, "GetResultsSizeRequest"),
                   proto::member(101, "EndorsementRequest")));
}

}  // namespace tessel::messages

// The counterpart is the same macro with an empty first argument in gcg_request.cpp; sources that
// include this header rely on that file being built and linked.
TESSEL_PROTO_COMPILED_ONCE(extern, tessel::messages::GcgRequest)
