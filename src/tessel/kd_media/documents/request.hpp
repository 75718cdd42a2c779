/*
 * Defines the request as a variant that is driven by a constexpr table. A row's position in the
 * table is also the position of its body type in the variant, so the index of a parsed request
 * leads back to the row with its operation and node. The describe functions tie the C++ members to
 * their JSON keys, and the description of the whole request is derived from the same table. A new
 * kind therefore needs a row, and a body struct with its own describe only when no existing shape
 * fits.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "tessel/feature/naming.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/kd_media/audience/requested_audience_payload.hpp"
#include "tessel/kd_media/dcr.hpp"
#include "tessel/media/request.hpp"

// The request a client sends to a published KD media room: {"kind": body}, one of 38 kinds.
// The kind table below is the one place that says, per kind, its JSON key, its type name, the
// shape of its body, the driver operation it becomes and the leaf or compute node it
// addresses; the request compiler and the response decompiler both read it. The room, scoped
// and dataset bodies are those of media insights requests.
namespace tessel::kd_media {

using media::DatasetPublicationBody;
using media::DriverOperation;
using media::MediaRequestKind;
using media::RoomBody;
using media::ScopedRoomBody;

using DataRoomPublicationBody = media::DataRoomPublicationBodyOf<KdMediaDcr>;

// Body of the kinds that send one audience payload. "getLookalikeAudienceStatistics" is among
// them: despite its name it takes no lookalike payload.
struct AudienceBody {
  // The id stays hexadecimal text in this struct; no conversion to bytes happens here.
  std::string data_room_id_hex;
  std::string scope_id_hex;
  // The request compiler serializes this payload again into the parameter file
  // "generate_audience.json", so it travels as a file of its own and not inside the request body.
  RequestedAudiencePayload generate_audience;
  // Compares member by member. The ids compare as text, so "0A" and "0a" count as different even
  // though they spell the same byte.
  bool operator==(const AudienceBody&) const = default;
};

// Body of the kinds whose computation needs two payloads. It repeats the members of AudienceBody
// instead of deriving from it, so the two stay unrelated types and the overloads of
// add_audience_parameters and describe are chosen by exact type.
struct LookalikeAudienceBody {
  std::string data_room_id_hex;
  std::string scope_id_hex;
  RequestedAudiencePayload generate_audience;
  // Becomes the second parameter file, "lal_audience.json", next to "generate_audience.json".
  RequestedAudiencePayload lal_audience;
  // Both payloads take part, so two bodies that differ only in lal_audience are not equal.
  bool operator==(const LookalikeAudienceBody&) const = default;
};

// Stays in the namespace of AudienceBody, where argument-dependent lookup on
// json::Type<AudienceBody> can find it. A member added to the struct has to be listed here as well
// to have a JSON key.
constexpr auto describe(json::Type<AudienceBody>) {
  using T = AudienceBody;
  // The keys are spelled out because they differ from the member names: data_room_id_hex is
  // "dataRoomIdHex" in the text. Renaming a member leaves the format alone; changing a string here
  // changes it for clients.
  return json::record("AudienceBody", json::field("dataRoomIdHex", &T::data_room_id_hex),
                      json::field("scopeIdHex", &T::scope_id_hex),
                      json::field("generateAudience", &T::generate_audience));
}

// Lists the shared keys again, since the struct has no common base with AudienceBody. A key
// changed in one of the two has to be changed in the other to keep the bodies alike.
constexpr auto describe(json::Type<LookalikeAudienceBody>) {
  using T = LookalikeAudienceBody;
  // A body reads as {"dataRoomIdHex": ..., "scopeIdHex": ..., "generateAudience": {...},
  // "lalAudience": {...}}.
  return json::record("LookalikeAudienceBody", json::field("dataRoomIdHex", &T::data_room_id_hex),
                      json::field("scopeIdHex", &T::scope_id_hex),
                      json::field("generateAudience", &T::generate_audience),
                      json::field("lalAudience", &T::lal_audience));
}

namespace request_kind_table {
using enum media::RequestBodyShape;
using enum DriverOperation;
// The name of the KD media Python environment, whose report node "pythonEnvReport" runs.
inline constexpr std::string_view python_environment = "lumq_media_dcr_python";
// Row order matters, because it fixes the variant's indices: "publishDataRoom" is 0,
// "computeInsights" is 15 and "pythonEnvReport" is 37. Inserting a row shifts the index of the
// rows after it, and the array size must grow with it. The last element is a suffix to the node
// name and is left out where there is none: "getMatchingValidationReport" gives "matching" plus
// feature::validation_report_suffix, while the publish row for "matching" addresses the leaf
// itself. "audiences" and "audiences.json" are two separate leaves, each with its own publish and
// unpublish rows.
inline constexpr std::array<MediaRequestKind, 38> kinds{{
    {"publishDataRoom", "PublishDataRoom", data_room_publication, create_data_room, ""},
    {"retrieveDataRoom", "RetrieveDataRoom", room, retrieve_data_room, ""},
    {"publishAudiencesDataset", "PublishAudiencesDataset", dataset_publication, publish_dataset, "audiences"},
    {"unpublishAudiencesDataset", "UnpublishAudiencesDataset", room, remove_published_dataset, "audiences"},
    {"publishMatchingDataset", "PublishMatchingDataset", dataset_publication, publish_dataset, "matching"},
    {"unpublishMatchingDataset", "UnpublishMatchingDataset", room, remove_published_dataset, "matching"},
    {"publishDemographicsDataset", "PublishDemographicsDataset", dataset_publication, publish_dataset, "demographics"},
    {"unpublishDemographicsDataset", "UnpublishDemographicsDataset", room, remove_published_dataset, "demographics"},
    {"publishSegmentsDataset", "PublishSegmentsDataset", dataset_publication, publish_dataset, "segments"},
    {"unpublishSegmentsDataset", "UnpublishSegmentsDataset", room, remove_published_dataset, "segments"},
    {"publishEmbeddingsDataset", "PublishEmbeddingsDataset", dataset_publication, publish_dataset, "embeddings"},
    {"unpublishEmbeddingsDataset", "UnpublishEmbeddingsDataset", room, remove_published_dataset, "embeddings"},
    {"publishAudiencesJson", "PublishAudiencesJson", dataset_publication, publish_dataset, "audiences.json"},
    {"unpublishAudiencesJson", "UnpublishAudiencesJson", room, remove_published_dataset, "audiences.json"},
    {"retrievePublishedDatasets", "RetrievePublishedDatasets", room, retrieve_published_datasets, ""},
    {"computeInsights", "ComputeInsights", scoped_room, execute_compute, "compute_insights"},
    {"getMatchingValidationReport", "GetMatchingValidationReport", scoped_room, execute_compute, "matching",
     feature::validation_report_suffix},
    {"getSegmentsValidationReport", "GetSegmentsValidationReport", scoped_room, execute_compute, "segments",
     feature::validation_report_suffix},
    {"getDemographicsValidationReport", "GetDemographicsValidationReport", scoped_room, execute_compute, "demographics",
     feature::validation_report_suffix},
    {"getAudiencesValidationReport", "GetAudiencesValidationReport", scoped_room, execute_compute, "audiences",
     feature::validation_report_suffix},
    {"getLookalikeAudienceStatistics", "GetLookalikeAudienceStatistics", audience_user_list, execute_compute,
     "get_lookalike_audience_statistics_id"},
    {"computeOverlapStatistics", "ComputeOverlapStatistics", scoped_room, execute_compute,
     "compute_overlap_statistics"},
    {"getAudienceUserListForPublisher", "GetAudienceUserListForPublisher", audience_user_list, execute_compute,
     "get_audience_user_list_for_publisher"},
    {"getAudienceUserListForAdvertiser", "GetAudienceUserListForAdvertiser", audience_user_list, execute_compute,
     "get_audience_user_list_for_advertiser"},
    {"getAudienceUserListForPublisherLal", "GetAudienceUserListForPublisherLal", lookalike_audience_user_list,
     execute_compute, "get_audience_user_list_for_publisher_lal"},
    {"getAudienceUserListForAdvertiserLal", "GetAudienceUserListForAdvertiserLal", lookalike_audience_user_list,
     execute_compute, "get_audience_user_list_for_advertiser_lal"},
    {"getAudiencesForPublisher", "GetAudiencesForPublisher", scoped_room, execute_compute,
     "get_audiences_for_publisher"},
    {"getAudiencesForAdvertiser", "GetAudiencesForAdvertiser", scoped_room, execute_compute,
     "get_audiences_for_advertiser"},
    {"ingestAudiencesReport", "IngestAudiencesReport", scoped_room, execute_compute, "ingest_audiences_report"},
    {"retrieveModelQualityReport", "RetrieveModelQualityReport", scoped_room, execute_compute,
     "retrieve_model_quality_report"},
    {"runCreateAudienceUserList", "RunCreateAudienceUserList", audience_user_list, execute_compute,
     "run_create_audience_user_list"},
    {"runCreateAudienceUserListLal", "RunCreateAudienceUserListLal", lookalike_audience_user_list, execute_compute,
     "run_create_audience_user_list_lal"},
    {"estimateAudienceSizeForAdvertiser", "EstimateAudienceSizeForAdvertiser", audience_user_list, execute_compute,
     "estimate_audience_size_for_advertiser"},
    {"estimateAudienceSizeForPublisher", "EstimateAudienceSizeForPublisher", audience_user_list, execute_compute,
     "estimate_audience_size_for_publisher"},
    {"estimateAudienceSizeForAdvertiserLal", "EstimateAudienceSizeForAdvertiserLal", lookalike_audience_user_list,
     execute_compute, "estimate_audience_size_for_advertiser_lal"},
    {"estimateAudienceSizeForPublisherLal", "EstimateAudienceSizeForPublisherLal", lookalike_audience_user_list,
     execute_compute, "estimate_audience_size_for_publisher_lal"},
    {"getDataAttributes", "GetDataAttributes", scoped_room, execute_compute, "get_data_attributes"},
    {"pythonEnvReport", "PythonEnvReport", scoped_room, execute_compute, python_environment,
     feature::env_report_suffix},
}};
}  // namespace request_kind_table

// A reference to the one table object, not a copy, so the variant type, kind() and the JSON
// description all work from the same rows.
inline constexpr const auto& request_kinds = request_kind_table::kinds;

// The body type of each shape, in the order of media::RequestBodyShape.
using RequestBodyTypes = std::tuple<DataRoomPublicationBody, RoomBody, ScopedRoomBody, DatasetPublicationBody,
                                    AudienceBody, LookalikeAudienceBody>;

// One alternative per kind, in the table's order: `index()` is the kind.
using RequestBodies = media::MediaRequestBodies<request_kinds, RequestBodyTypes>;

// A struct derived from the variant, so that the request has a type name of its own for describe
// and for function signatures. The inherited constructors let it be built straight from a body. A
// default-built request is not empty: it holds alternative 0, which is "publishDataRoom".
struct KdMediaRequest : RequestBodies {
  using variant::variant;

  // Destroyed in documents/request.cpp: the destruction of every kind's body is compiled there once.
  KdMediaRequest() = default;
  // The special members are written out because the declared destructor would otherwise suppress
  // the implicit moves, and moving a request would then copy its strings and payloads.
  KdMediaRequest(const KdMediaRequest&) = default;
  KdMediaRequest(KdMediaRequest&&) = default;
  KdMediaRequest& operator=(const KdMediaRequest&) = default;
  KdMediaRequest& operator=(KdMediaRequest&&) = default;
  ~KdMediaRequest();

  // Uses the variant's index as the row number: a request holding alternative 15 yields the
  // "computeInsights" row. The request must hold a body, since a variant left valueless by an
  // exception reports variant_npos, which is no row. The returned reference points into the static
  // table and so may outlive the request.
  const MediaRequestKind& kind() const { return request_kinds[index()]; }
};

// Takes the kinds from the same table that fixes the variant's order, so the key read from the
// text and the row returned by kind() cannot drift apart.
constexpr auto describe(json::Type<KdMediaRequest>) {
  return media::describe_media_request<request_kinds>("KdMediaRequest");
}

// Throws json::ReadError; only white space may stand before and after the request.
KdMediaRequest deserialize_kd_media_request(std::string_view json);

}  // namespace tessel::kd_media
