#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/media_insights/data_room/fields.hpp"
#include "tessel/media_insights/data_room/participants.hpp"
#include "tessel/media_insights/data_room/versions.hpp"
#include "tessel/versioned/numbered_name.hpp"
#include "tessel/versioned/versions.hpp"

// The compute part of a media insights DCR, one record per compute version v0 to v5
// ("struct MediaInsightsComputeV0" ...). Versions v0 and v1 have sixteen fields; from v2 the
// data partners are the seventeenth, written after the agencies.
namespace tessel::media_insights {

inline constexpr std::uint32_t default_rate_limit_publish_data_window_seconds = 604800;
inline constexpr std::uint32_t default_rate_limit_publish_data_num_per_window = 10;

// The sixteen fields every compute version has.
struct MediaInsightsComputeFields : MediaInsightsParticipants, MediaInsightsEnclaves {
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hash_matching_id_with;
  std::optional<feature::ModelEvaluationConfig> model_evaluation;
  std::uint32_t rate_limit_publish_data_window_seconds = default_rate_limit_publish_data_window_seconds;
  std::uint32_t rate_limit_publish_data_num_per_window = default_rate_limit_publish_data_num_per_window;

  bool operator==(const MediaInsightsComputeFields&) const = default;
};

// The seventeen fields of the records with data partners, written after the agencies: the
// media insights compute from v2, and every KD media compute version.
struct MediaComputeFieldsWithDataPartners : MediaInsightsComputeFields {
  std::optional<std::vector<std::string>> data_partner_emails;

  bool operator==(const MediaComputeFieldsWithDataPartners&) const = default;
};

// The fields of a compute record in their order, with or without the data partners.
template <bool with_data_partners>
constexpr auto compute_fields() {
  using F = MediaInsightsComputeFields;
  using json::field;
  constexpr auto settings = std::tuple(field("matchingIdFormat", &F::matching_id_format),
                                       field("hashMatchingIdWith", &F::hash_matching_id_with),
                                       field("modelEvaluation", &F::model_evaluation));
  constexpr auto rate_limits = std::tuple(
      field("rateLimitPublishDataWindowSeconds", &F::rate_limit_publish_data_window_seconds, json::defaulted),
      field("rateLimitPublishDataNumPerWindow", &F::rate_limit_publish_data_num_per_window, json::defaulted));
  if constexpr (with_data_partners) {
    using T = MediaComputeFieldsWithDataPartners;
    return std::tuple_cat(participant_fields(), std::tuple(field("dataPartnerEmails", &T::data_partner_emails)),
                          settings, enclave_fields(), rate_limits);
  } else {
    return std::tuple_cat(participant_fields(), settings, enclave_fields(), rate_limits);
  }
}

// The compute record of version V: the sixteen fields, and from v2 the data partners.
template <int V>
struct MediaInsightsComputeRecord : MediaInsightsComputeFields {
  bool operator==(const MediaInsightsComputeRecord&) const = default;
};

template <int V>
requires(V >= first_data_partner_version) struct MediaInsightsComputeRecord<V> : MediaComputeFieldsWithDataPartners {
  bool operator==(const MediaInsightsComputeRecord&) const = default;
};

template <int V>
inline constexpr auto compute_record_name = versioned::numbered_name<V>("MediaInsightsComputeV");

template <int V>
constexpr auto describe(json::Type<MediaInsightsComputeRecord<V>>) {
  return record_of(compute_record_name<V>.view(), compute_fields<(V >= first_data_partner_version)>());
}

// The compute version choice: {"v0": ...} to {"v5": ...}.
struct MediaInsightsCompute
    : versioned::Versions<first_compute_version, latest_compute_version, MediaInsightsComputeRecord> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<MediaInsightsCompute>) {
  return versioned::tagged_by_version<MediaInsightsCompute>("MediaInsightsCompute");
}

// The "compute" of a DCR: null is `Unknown` (the optional left empty), written back as null;
// any other value must read as a MediaInsightsCompute.
struct MediaInsightsComputeOrUnknown {
  std::optional<MediaInsightsCompute> known;

  bool operator==(const MediaInsightsComputeOrUnknown&) const = default;
};

constexpr auto describe(json::Type<MediaInsightsComputeOrUnknown>) {
  return json::or_unknown("MediaInsightsComputeOrUnknown", &MediaInsightsComputeOrUnknown::known);
}

}  // namespace tessel::media_insights
