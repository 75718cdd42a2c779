#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "tessel/feature/naming.hpp"
#include "tessel/json/describe.hpp"

// The requests that clients send to the media families' published rooms: {"kind": body}. A
// family's kind table says, per kind, its JSON key, its type name, the shape of its body, the
// driver operation it becomes and the leaf or compute node it addresses; the request compilers
// and the response decompilers both read it.
namespace tessel::media {

// The five body shapes. The hexadecimal texts stay text here; the request compiler decodes them.
// The media families share them; a room publication carries the family's DCR document and a
// user-list request the family's audience payload.
template <class Dcr>
struct DataRoomPublicationBodyOf {
  Dcr data_room;
  bool show_organization_logo = false;
  bool require_password = false;
  bool operator==(const DataRoomPublicationBodyOf&) const = default;
};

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

template <class Audience>
struct AudienceUserListBodyOf {
  std::string data_room_id_hex;
  std::string scope_id_hex;
  Audience requested_audience;
  bool operator==(const AudienceUserListBodyOf&) const = default;
};

template <class Dcr>
constexpr auto describe(json::Type<DataRoomPublicationBodyOf<Dcr>>) {
  using T = DataRoomPublicationBodyOf<Dcr>;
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

template <class Audience>
constexpr auto describe(json::Type<AudienceUserListBodyOf<Audience>>) {
  using T = AudienceUserListBodyOf<Audience>;
  return json::record("AudienceUserListBody", json::field("dataRoomIdHex", &T::data_room_id_hex),
                      json::field("scopeIdHex", &T::scope_id_hex),
                      json::field("requestedAudience", &T::requested_audience));
}

// The body shapes of the media families' requests, each an index into a family's body types.
enum class RequestBodyShape {
  data_room_publication,
  room,
  scoped_room,
  dataset_publication,
  audience_user_list,
  lookalike_audience_user_list,  // a second audience, of KD media's lookalike kinds
};

// The driver operations, by their member field in the driver request and its response.
enum class DriverOperation : std::size_t {
  create_data_room = 2,
  retrieve_data_room = 3,
  publish_dataset = 8,
  retrieve_published_datasets = 9,
  remove_published_dataset = 10,
  execute_compute = 11,
};

// One request kind of a media family.
struct MediaRequestKind {
  std::string_view key;        // the JSON key of the request and of its answer
  std::string_view type_name;  // "struct variant <family>Request::<type_name>"
  RequestBodyShape shape;
  DriverOperation operation;
  std::string_view node;              // the leaf or compute node addressed; empty for the room operations
  std::string_view node_suffix = {};  // follows `node` in the compute node's name (naming rules)

  std::string node_name() const { return feature::suffixed_node_name(node, node_suffix); }
};

// The kinds every media family has, at the same places of its table: the room and dataset
// operations first, then the family's first computations, the further dataset publications,
// the family's other computations, and the report computations last.
namespace shared_request_kinds {
using enum RequestBodyShape;
using enum DriverOperation;
inline constexpr std::array<MediaRequestKind, 10> room_and_datasets{{
    {"publishDataRoom", "PublishDataRoom", data_room_publication, create_data_room, ""},
    {"retrieveDataRoom", "RetrieveDataRoom", room, retrieve_data_room, ""},
    {"publishAdvertiserDataset", "PublishAdvertiserDataset", dataset_publication, publish_dataset, "audiences"},
    {"publishPublisherUsersDataset", "PublishPublisherUsersDataset", dataset_publication, publish_dataset, "matching"},
    {"unpublishPublisherUsersDataset", "UnpublishPublisherUsersDataset", room, remove_published_dataset, "matching"},
    {"unpublishAdvertiserDataset", "UnpublishAdvertiserDataset", room, remove_published_dataset, "audiences"},
    {"unpublishDemographicsDataset", "UnpublishDemographicsDataset", room, remove_published_dataset, "demographics"},
    {"unpublishEmbeddingsDataset", "UnpublishEmbeddingsDataset", room, remove_published_dataset, "embeddings"},
    {"unpublishSegmentsDataset", "UnpublishSegmentsDataset", room, remove_published_dataset, "segments"},
    {"retrievePublishedDatasets", "RetrievePublishedDatasets", room, retrieve_published_datasets, ""},
}};
inline constexpr std::array<MediaRequestKind, 5> further_datasets{{
    {"publishDemographicsDataset", "PublishDemographicsDataset", dataset_publication, publish_dataset, "demographics"},
    {"publishSegmentsDataset", "PublishSegmentsDataset", dataset_publication, publish_dataset, "segments"},
    {"publishEmbeddingsDataset", "PublishEmbeddingsDataset", dataset_publication, publish_dataset, "embeddings"},
    {"publishActivatedAudiencesConfig", "PublishActivatedAudiencesConfig", dataset_publication, publish_dataset,
     "activated_audiences.json"},
    {"unpublishActivatedAudiencesConfig", "UnpublishActivatedAudiencesConfig", room, remove_published_dataset,
     "activated_audiences.json"},
}};
inline constexpr std::array<MediaRequestKind, 2> reports{{
    {"ingestAudiencesReport", "IngestAudiencesReport", scoped_room, execute_compute, "ingest_audiences_report"},
    {"retrieveModelQualityReport", "RetrieveModelQualityReport", scoped_room, execute_compute,
     "retrieve_model_quality_report"},
}};
}  // namespace shared_request_kinds

// A family's kind table: the shared kinds with the family's own first and other computations.
template <std::size_t First, std::size_t Other>
constexpr auto media_request_kind_table(const std::array<MediaRequestKind, First>& first_computations,
                                        const std::array<MediaRequestKind, Other>& other_computations) {
  namespace shared = shared_request_kinds;
  std::array<MediaRequestKind, shared::room_and_datasets.size() + First + shared::further_datasets.size() + Other +
                                   shared::reports.size()>
      table{};
  auto out = table.begin();
  out = std::copy(shared::room_and_datasets.begin(), shared::room_and_datasets.end(), out);
  out = std::copy(first_computations.begin(), first_computations.end(), out);
  out = std::copy(shared::further_datasets.begin(), shared::further_datasets.end(), out);
  out = std::copy(other_computations.begin(), other_computations.end(), out);
  std::copy(shared::reports.begin(), shared::reports.end(), out);
  return table;
}

// The body type of each shape of the families with one audience, in the order of RequestBodyShape.
template <class Dcr, class Audience>
using MediaRequestBodyTypes = std::tuple<DataRoomPublicationBodyOf<Dcr>, RoomBody, ScopedRoomBody,
                                         DatasetPublicationBody, AudienceUserListBodyOf<Audience>>;

template <const auto& kinds, class BodyTypes, std::size_t... I>
std::variant<std::tuple_element_t<static_cast<std::size_t>(kinds[I].shape), BodyTypes>...> media_request_bodies(
    std::index_sequence<I...>);

// One alternative per kind of a family's kind table, in the table's order: `index()` is the kind.
template <const auto& kinds, class BodyTypes>
using MediaRequestBodies = decltype(media_request_bodies<kinds, BodyTypes>(std::make_index_sequence<kinds.size()>{}));

// The request of a family: {"<key>": body}, each kind a struct variant of `name`.
template <const auto& kinds>
constexpr auto describe_media_request(std::string_view name) {
  return [name]<std::size_t... I>(std::index_sequence<I...>) {
    return json::externally_tagged(name, json::struct_variant(kinds[I].key, kinds[I].type_name)...);
  }
  (std::make_index_sequence<kinds.size()>{});
}

}  // namespace tessel::media
