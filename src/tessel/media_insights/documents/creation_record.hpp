#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/media/fields.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media_insights/document_version.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The creation inputs of a media insights DCR, one per compute version v0 to v5
// ("struct CreateMediaInsightsV0" ...): 21 keys in v0, 22 in v1, 25 in v2 and 26 from v3.
// Each version's keys are a subset of the members below, at the positions of its table.
namespace tessel::media_insights {

struct CreationFields : media::Participants, media::Enclaves {
  std::optional<std::vector<std::string>> data_partner_emails;  // from v2
  bool enable_debug_mode = false;
  bool enable_insights = false;
  bool enable_lookalike = false;
  bool enable_retargeting = false;
  bool enable_data_partner = false;                 // from v2
  bool hide_absolute_values_from_insights = false;  // from v1
  bool enable_exclusion_targeting = false;          // from v3
  std::optional<feature::ModelEvaluationConfig> model_evaluation;
  std::optional<bool> enable_rate_limiting_on_publish_dataset;  // absent counts as on
  std::optional<std::uint32_t> rate_limit_publish_data_window_seconds;
  std::optional<std::uint32_t> rate_limit_publish_data_num_per_window;
  std::optional<bool> enable_advertiser_audience_download;  // from v2; absent counts as off
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hash_matching_id_with;

  bool operator==(const CreationFields&) const = default;
};

template <int V>
struct CreationInput : CreationFields {
  bool operator==(const CreationInput&) const = default;
};

template <int V>
inline constexpr auto creation_input_name = versioned::numbered_name<V>("CreateMediaInsightsV");

// In the array form "modelEvaluation" may be missing (the next position then fails), and
// with OptionalHashing the array may end before "hashMatchingIdWith".
template <int V>
constexpr auto describe(json::Type<CreationInput<V>>) {
  using F = CreationFields;
  using json::field;
  return media::record_of(
      creation_input_name<V>.view(), media::participant_fields(),
      media::field_if<has<V>(Switch::DataPartners)>(field("dataPartnerEmails", &F::data_partner_emails)),
      std::tuple(field("enableDebugMode", &F::enable_debug_mode), field("enableInsights", &F::enable_insights),
                 field("enableLookalike", &F::enable_lookalike), field("enableRetargeting", &F::enable_retargeting)),
      media::field_if<has<V>(Switch::DataPartners)>(field("enableDataPartner", &F::enable_data_partner)),
      media::field_if<has<V>(Switch::HideAbsoluteValues)>(
          field("hideAbsoluteValuesFromInsights", &F::hide_absolute_values_from_insights)),
      media::field_if<has<V>(Switch::ExclusionTargeting)>(
          field("enableExclusionTargeting", &F::enable_exclusion_targeting)),
      std::tuple(field("modelEvaluation", &F::model_evaluation, json::defaulted),
                 field("enableRateLimitingOnPublishDataset", &F::enable_rate_limiting_on_publish_dataset),
                 field("rateLimitPublishDataWindowSeconds", &F::rate_limit_publish_data_window_seconds),
                 field("rateLimitPublishDataNumPerWindow", &F::rate_limit_publish_data_num_per_window)),
      media::field_if<has<V>(Switch::AdvertiserDownload)>(
          field("enableAdvertiserAudienceDownload", &F::enable_advertiser_audience_download)),
      media::enclave_fields(),
      std::tuple(field("matchingIdFormat", &F::matching_id_format),
                 field("hashMatchingIdWith", &F::hash_matching_id_with,
                       json::FieldOptions{.defaulted = has<V>(Switch::OptionalHashing)})));
}

}  // namespace tessel::media_insights
