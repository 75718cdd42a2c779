#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "tessel/json/describe.hpp"
#include "tessel/media_insights/data_room/dcr.hpp"

// The request a client sends to a published media insights room: {"kind": body}, one of 24
// kinds. The kind table below is the one place that says, per kind, its JSON key, its type
// name, the shape of its body, the driver operation it becomes and the leaf or compute node
// it addresses; the request compiler and the response decompiler both read it.
namespace tessel::media_insights {

// The audience whose user list is requested; snake_case keys, unlike the request around it.
struct RequestedAudiencePayload {
  std::string audience_type;
  std::string activation_type;
  std::optional<float> reach;  // missing or null: absent

  bool operator==(const RequestedAudiencePayload&) const = default;
};

// `reach` is defaulted, so that an array of two elements reads with it absent, while the
// length error of a shorter array still names three elements.
constexpr auto describe(json::Type<RequestedAudiencePayload>) {
  using T = RequestedAudiencePayload;
  return json::record("RequestedAudiencePayload", json::field("audience_type", &T::audience_type),
                      json::field("activation_type", &T::activation_type),
                      json::field("reach", &T::reach, json::defaulted));
}

// The five body shapes. The hexadecimal texts stay text here; the request compiler decodes them.
// The room publication of a media family whose DCR document is `Dcr`.
template <class Dcr>
struct RoomPublicationBody {
  Dcr data_room;
  bool show_organization_logo = false;
  bool require_password = false;
  bool operator==(const RoomPublicationBody&) const = default;
};

using DataRoomPublicationBody = RoomPublicationBody<MediaInsightsDcr>;

struct RoomBody {
  std::string data_room_id_hex;
  bool operator==(const RoomBody&) const = default;
};

struct ScopedRoomBody {
  std::string data_room_id_hex;
  std::string scope_id_hex;
  bool operator==(const ScopedRoomBody&) const = default;
};

struct DatasetPublicationBody {
  std::string data_room_id_hex;
  std::string dataset_hash_hex;
  std::string encryption_key_hex;
  std::string scope_id_hex;
  bool operator==(const DatasetPublicationBody&) const = default;
};

struct AudienceUserListBody {
  std::string data_room_id_hex;
  std::string scope_id_hex;
  RequestedAudiencePayload requested_audience;
  bool operator==(const AudienceUserListBody&) const = default;
};

template <class Dcr>
constexpr auto describe(json::Type<RoomPublicationBody<Dcr>>) {
  using T = RoomPublicationBody<Dcr>;
  return json::record("DataRoomPublicationBody", json::field("dataRoom", &T::data_room),
                      json::field("showOrganizationLogo", &T::show_organization_logo),
                      json::field("requirePassword", &T::require_password));
}

constexpr auto describe(json::Type<RoomBody>) {
  return json::record("RoomBody", json::field("dataRoomIdHex", &RoomBody::data_room_id_hex));
}

constexpr auto describe(json::Type<ScopedRoomBody>) {
  using T = ScopedRoomBody;
  return json::record("ScopedRoomBody", json::field("dataRoomIdHex", &T::data_room_id_hex),
                      json::field("scopeIdHex", &T::scope_id_hex));
}

constexpr auto describe(json::Type<DatasetPublicationBody>) {
  using T = DatasetPublicationBody;
  return json::record("DatasetPublicationBody", json::field("dataRoomIdHex", &T::data_room_id_hex),
                      json::field("datasetHashHex", &T::dataset_hash_hex),
                      json::field("encryptionKeyHex", &T::encryption_key_hex),
                      json::field("scopeIdHex", &T::scope_id_hex));
}

constexpr auto describe(json::Type<AudienceUserListBody>) {
  using T = AudienceUserListBody;
  return json::record("AudienceUserListBody", json::field("dataRoomIdHex", &T::data_room_id_hex),
                      json::field("scopeIdHex", &T::scope_id_hex),
                      json::field("requestedAudience", &T::requested_audience));
}

enum class RequestBodyShape { data_room_publication, room, scoped_room, dataset_publication, audience_user_list };

// The driver operations, by their member field in the driver request and its response.
enum class DriverOperation : std::size_t {
  create_data_room = 2,
  retrieve_data_room = 3,
  publish_dataset = 8,
  retrieve_published_datasets = 9,
  remove_published_dataset = 10,
  execute_compute = 11,
};

// The request documents of the media families are tables of kinds, each entry with its
// JSON `key`, its `type_name` and the `shape` of its body (an index into `BodyTypes`): the
// request is the variant of one body per kind, in the table's order.
template <const auto& Kinds, class BodyTypes>
struct RequestBodiesFor {
  template <std::size_t... I>
  static std::variant<std::tuple_element_t<static_cast<std::size_t>(Kinds[I].shape), BodyTypes>...> bodies(
      std::index_sequence<I...>);
  using type = decltype(bodies(std::make_index_sequence<Kinds.size()>{}));
};

template <const auto& Kinds, class BodyTypes>
using RequestBodiesOf = typename RequestBodiesFor<Kinds, BodyTypes>::type;

// {"<key>": body}, the kinds' keys in the table's order.
template <const auto& Kinds>
constexpr auto describe_request_kinds(std::string_view name) {
  return [name]<std::size_t... I>(std::index_sequence<I...>) {
    return json::externally_tagged(name, json::struct_variant(Kinds[I].key, Kinds[I].type_name)...);
  }(std::make_index_sequence<Kinds.size()>{});
}

struct MediaInsightsRequestKind {
  std::string_view key;        // the JSON key of the request and of its answer
  std::string_view type_name;  // "struct variant MediaInsightsRequest::<type_name>"
  RequestBodyShape shape;
  DriverOperation operation;
  std::string_view node;  // the leaf or compute node addressed; empty for the room operations
};

namespace request_kind_table {
using enum RequestBodyShape;
using enum DriverOperation;
inline constexpr std::array<MediaInsightsRequestKind, 24> kinds{{
    {"publishDataRoom", "PublishDataRoom", data_room_publication, create_data_room, ""},
    {"retrieveDataRoom", "RetrieveDataRoom", room, retrieve_data_room, ""},
    {"publishAdvertiserDataset", "PublishAdvertiserDataset", dataset_publication, publish_dataset, "audiences"},
    {"publishPublisherUsersDataset", "PublishPublisherUsersDataset", dataset_publication, publish_dataset,
     "matching"},
    {"unpublishPublisherUsersDataset", "UnpublishPublisherUsersDataset", room, remove_published_dataset, "matching"},
    {"unpublishAdvertiserDataset", "UnpublishAdvertiserDataset", room, remove_published_dataset, "audiences"},
    {"unpublishDemographicsDataset", "UnpublishDemographicsDataset", room, remove_published_dataset,
     "demographics"},
    {"unpublishEmbeddingsDataset", "UnpublishEmbeddingsDataset", room, remove_published_dataset, "embeddings"},
    {"unpublishSegmentsDataset", "UnpublishSegmentsDataset", room, remove_published_dataset, "segments"},
    {"retrievePublishedDatasets", "RetrievePublishedDatasets", room, retrieve_published_datasets, ""},
    {"computeInsights", "ComputeInsights", scoped_room, execute_compute, "compute_insights"},
    {"publishDemographicsDataset", "PublishDemographicsDataset", dataset_publication, publish_dataset,
     "demographics"},
    {"publishSegmentsDataset", "PublishSegmentsDataset", dataset_publication, publish_dataset, "segments"},
    {"publishEmbeddingsDataset", "PublishEmbeddingsDataset", dataset_publication, publish_dataset, "embeddings"},
    {"publishActivatedAudiencesConfig", "PublishActivatedAudiencesConfig", dataset_publication, publish_dataset,
     "activated_audiences.json"},
    {"unpublishActivatedAudiencesConfig", "UnpublishActivatedAudiencesConfig", room, remove_published_dataset,
     "activated_audiences.json"},
    {"computeAvailableAudiences", "ComputeAvailableAudiences", scoped_room, execute_compute,
     "compute_available_audiences"},
    {"computeOverlapStatistics", "ComputeOverlapStatistics", scoped_room, execute_compute,
     "compute_overlap_statistics"},
    {"getAudienceUserList", "GetAudienceUserList", audience_user_list, execute_compute, "get_audience_user_list"},
    {"getAudienceUserListForAdvertiser", "GetAudienceUserListForAdvertiser", audience_user_list, execute_compute,
     "get_audience_user_list_for_advertiser"},
    {"getAudiencesForPublisher", "GetAudiencesForPublisher", scoped_room, execute_compute,
     "get_audiences_for_publisher"},
    {"getAudiencesForAdvertiser", "GetAudiencesForAdvertiser", scoped_room, execute_compute,
     "get_audiences_for_advertiser"},
    {"ingestAudiencesReport", "IngestAudiencesReport", scoped_room, execute_compute, "ingest_audiences_report"},
    {"retrieveModelQualityReport", "RetrieveModelQualityReport", scoped_room, execute_compute,
     "retrieve_model_quality_report"},
}};
}  // namespace request_kind_table

inline constexpr const auto& media_insights_request_kinds = request_kind_table::kinds;

// The body type of each shape, in the order of RequestBodyShape.
using RequestBodyTypes =
    std::tuple<DataRoomPublicationBody, RoomBody, ScopedRoomBody, DatasetPublicationBody, AudienceUserListBody>;

// One alternative per kind, in the table's order: `index()` is the kind.
using MediaInsightsRequestBodies = RequestBodiesOf<request_kind_table::kinds, RequestBodyTypes>;

struct MediaInsightsRequest : MediaInsightsRequestBodies {
  using variant::variant;

  const MediaInsightsRequestKind& kind() const { return media_insights_request_kinds[index()]; }
};

constexpr auto describe(json::Type<MediaInsightsRequest>) {
  return describe_request_kinds<request_kind_table::kinds>("MediaInsightsRequest");
}

// Throws json::ReadError; only white space may stand before and after the request.
MediaInsightsRequest deserialize_media_insights_request(std::string_view json);

}  // namespace tessel::media_insights
