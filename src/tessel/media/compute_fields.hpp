#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/media/fields.hpp"
#include "tessel/media/participants.hpp"

// The fields of the media compute records: the participants, the matching id settings, the
// model evaluation, the enclaves and the publishing rate limits, and from some versions on the
// data partners.
namespace tessel::media {

inline constexpr std::uint32_t default_rate_limit_publish_data_window_seconds = 604800;
inline constexpr std::uint32_t default_rate_limit_publish_data_num_per_window = 10;

// The sixteen fields every compute version has.
struct ComputeFields : Participants, Enclaves {
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hash_matching_id_with;
  std::optional<feature::ModelEvaluationConfig> model_evaluation;
  std::uint32_t rate_limit_publish_data_window_seconds = default_rate_limit_publish_data_window_seconds;
  std::uint32_t rate_limit_publish_data_num_per_window = default_rate_limit_publish_data_num_per_window;

  bool operator==(const ComputeFields&) const = default;
};

// The seventeen fields of the records with data partners, written after the agencies: the
// media insights compute from v2, and every KD media compute version.
struct ComputeFieldsWithDataPartners : ComputeFields {
  std::optional<std::vector<std::string>> data_partner_emails;

  bool operator==(const ComputeFieldsWithDataPartners&) const = default;
};

// The fields of a compute record in their order, with or without the data partners.
// The compute record of every version reads and writes through the record of its fields
// (json::same_record_as), compiled once for every family (compute_fields.cpp).
template <bool with_data_partners>
constexpr auto compute_fields() {
  using F = ComputeFields;
  using json::field;
  constexpr auto settings = std::tuple(field("matchingIdFormat", &F::matching_id_format),
                                       field("hashMatchingIdWith", &F::hash_matching_id_with),
                                       field("modelEvaluation", &F::model_evaluation));
  constexpr auto rate_limits = std::tuple(
      field("rateLimitPublishDataWindowSeconds", &F::rate_limit_publish_data_window_seconds, json::defaulted),
      field("rateLimitPublishDataNumPerWindow", &F::rate_limit_publish_data_num_per_window, json::defaulted));
  if constexpr (with_data_partners) {
    using T = ComputeFieldsWithDataPartners;
    return std::tuple_cat(participant_fields(), std::tuple(field("dataPartnerEmails", &T::data_partner_emails)),
                          settings, enclave_fields(), rate_limits);
  } else {
    return std::tuple_cat(participant_fields(), settings, enclave_fields(), rate_limits);
  }
}

// A template whose fields depend on T, so that only the units that compile the records build
// their field tables.
template <class T>
requires(std::same_as<T, ComputeFields> ||
         std::same_as<T, ComputeFieldsWithDataPartners>) constexpr auto describe(json::Type<T>) {
  constexpr bool with_data_partners = std::same_as<T, ComputeFieldsWithDataPartners>;
  return record_of(with_data_partners ? "ComputeFieldsWithDataPartners" : "ComputeFields",
                   compute_fields<with_data_partners>());
}

// The record of a compute version's fields.
template <bool with_data_partners>
using ComputeFieldsOf = std::conditional_t<with_data_partners, ComputeFieldsWithDataPartners, ComputeFields>;

}  // namespace tessel::media

TESSEL_JSON_COMPILED_RECORD(extern, tessel::media::ComputeFields)
TESSEL_JSON_COMPILED_RECORD(extern, tessel::media::ComputeFieldsWithDataPartners)
