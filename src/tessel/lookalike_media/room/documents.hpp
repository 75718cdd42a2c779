#pragma once

#include <concepts>
#include <optional>
#include <tuple>

#include "tessel/feature/format_type.hpp"
#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/media/fields.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The whole-room definitions of lookalike media DCR versions v0, v1 and v2: one record of 19
// fields, read and written alike in every version ("struct LookalikeMediaDataRoomV0" ...).
// The versions differ only in what they compile to.
namespace tessel::lookalike_media {

struct DataRoomFields : media::Participants, media::Enclaves {
  // Read and written back; nothing built from the document depends on these four.
  bool enable_download_by_publisher = false;
  bool enable_download_by_advertiser = false;
  bool enable_download_by_agency = false;
  bool enable_overlap_insights = false;
  bool enable_audit_log_retrieval = false;
  bool enable_dev_computations = false;
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hash_matching_id_with;

  bool operator==(const DataRoomFields&) const = default;
};

// The record of every version reads and writes through this one (json::same_record_as), so that
// its code is compiled once (documents/record_forms.cpp). A template whose fields depend on T, so
// that only the units that compile it build its field table.
template <std::same_as<DataRoomFields> T>
constexpr auto describe(json::Type<T>) {
  using F = T;
  using json::field;
  return media::record_of("DataRoomFields", media::participant_fields(),
                          std::tuple(field("enableDownloadByPublisher", &F::enable_download_by_publisher),
                                     field("enableDownloadByAdvertiser", &F::enable_download_by_advertiser),
                                     field("enableDownloadByAgency", &F::enable_download_by_agency),
                                     field("enableOverlapInsights", &F::enable_overlap_insights),
                                     field("enableAuditLogRetrieval", &F::enable_audit_log_retrieval),
                                     field("enableDevComputations", &F::enable_dev_computations)),
                          media::enclave_fields(),
                          std::tuple(field("matchingIdFormat", &F::matching_id_format),
                                     field("hashMatchingIdWith", &F::hash_matching_id_with)));
}

template <int V>
struct DataRoomRecord : DataRoomFields {
  bool operator==(const DataRoomRecord&) const = default;
};

template <int V>
inline constexpr auto data_room_record_name = versioned::numbered_name<V>("LookalikeMediaDataRoomV");

template <int V>
constexpr auto describe(json::Type<DataRoomRecord<V>>) {
  return json::same_record_as<DataRoomFields>(data_room_record_name<V>.view());
}

using LookalikeMediaDataRoomV0 = DataRoomRecord<0>;
using LookalikeMediaDataRoomV1 = DataRoomRecord<1>;
using LookalikeMediaDataRoomV2 = DataRoomRecord<2>;

}  // namespace tessel::lookalike_media

TESSEL_JSON_COMPILED_RECORD(extern, tessel::lookalike_media::DataRoomFields)
