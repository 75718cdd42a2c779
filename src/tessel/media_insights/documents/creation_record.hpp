#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/codec_entries.hpp"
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

// What a creation input has of the keys that later versions added.
struct CreationKeys {
  bool data_partners = false;         // "dataPartnerEmails", "enableDataPartner"
  bool hide_absolute_values = false;  // "hideAbsoluteValuesFromInsights"
  bool exclusion_targeting = false;   // "enableExclusionTargeting"
  bool advertiser_download = false;   // "enableAdvertiserAudienceDownload"
  bool optional_hashing = false;      // the array may end before "hashMatchingIdWith"

  bool operator==(const CreationKeys&) const = default;
};

// The record of the creation inputs with `keys`. The creation input of every version reads and
// writes through the record of its keys (json::same_record_as), so that the code of each is
// compiled once (creation_forms.cpp).
template <CreationKeys keys>
struct CreationForm : CreationFields {
  bool operator==(const CreationForm&) const = default;
};

// The keys of version V's creation input.
template <int V>
inline constexpr CreationKeys creation_keys_of{.data_partners = has<V>(Switch::DataPartners),
                                               .hide_absolute_values = has<V>(Switch::HideAbsoluteValues),
                                               .exclusion_targeting = has<V>(Switch::ExclusionTargeting),
                                               .advertiser_download = has<V>(Switch::AdvertiserDownload),
                                               .optional_hashing = has<V>(Switch::OptionalHashing)};

template <int V>
using CreationFormOf = CreationForm<creation_keys_of<V>>;

template <int V>
struct CreationInput : CreationFormOf<V> {
  bool operator==(const CreationInput&) const = default;
};

template <int V>
inline constexpr auto creation_input_name = versioned::numbered_name<V>("CreateMediaInsightsV");

// In the array form "modelEvaluation" may be missing (the next position then fails), and
// with OptionalHashing the array may end before "hashMatchingIdWith".
template <CreationKeys keys>
constexpr auto describe(json::Type<CreationForm<keys>>) {
  using F = CreationFields;
  using json::field;
  return media::record_of(
      "CreationForm", media::participant_fields(),
      media::field_if<keys.data_partners>(field("dataPartnerEmails", &F::data_partner_emails)),
      std::tuple(field("enableDebugMode", &F::enable_debug_mode), field("enableInsights", &F::enable_insights),
                 field("enableLookalike", &F::enable_lookalike), field("enableRetargeting", &F::enable_retargeting)),
      media::field_if<keys.data_partners>(field("enableDataPartner", &F::enable_data_partner)),
      media::field_if<keys.hide_absolute_values>(
          field("hideAbsoluteValuesFromInsights", &F::hide_absolute_values_from_insights)),
      media::field_if<keys.exclusion_targeting>(field("enableExclusionTargeting", &F::enable_exclusion_targeting)),
      std::tuple(field("modelEvaluation", &F::model_evaluation, json::defaulted),
                 field("enableRateLimitingOnPublishDataset", &F::enable_rate_limiting_on_publish_dataset),
                 field("rateLimitPublishDataWindowSeconds", &F::rate_limit_publish_data_window_seconds),
                 field("rateLimitPublishDataNumPerWindow", &F::rate_limit_publish_data_num_per_window)),
      media::field_if<keys.advertiser_download>(
          field("enableAdvertiserAudienceDownload", &F::enable_advertiser_audience_download)),
      media::enclave_fields(),
      std::tuple(field("matchingIdFormat", &F::matching_id_format),
                 field("hashMatchingIdWith", &F::hash_matching_id_with,
                       json::FieldOptions{.defaulted = keys.optional_hashing})));
}

template <int V>
constexpr auto describe(json::Type<CreationInput<V>>) {
  return json::same_record_as<CreationFormOf<V>>(creation_input_name<V>.view());
}

// The forms that the rows have (v0, v1, v2, v3 to v5), each compiled once
// (documents/creation_forms.cpp); every row's is one of them (compiled_documents.hpp).
using CompiledCreationForms = std::tuple<
    CreationForm<CreationKeys{}>, CreationForm<CreationKeys{.hide_absolute_values = true}>,
    CreationForm<CreationKeys{
        .data_partners = true, .hide_absolute_values = true, .advertiser_download = true, .optional_hashing = true}>,
    CreationForm<CreationKeys{.data_partners = true,
                              .hide_absolute_values = true,
                              .exclusion_targeting = true,
                              .advertiser_download = true,
                              .optional_hashing = true}>>;

template <std::size_t I>
using CompiledCreationForm = std::tuple_element_t<I, CompiledCreationForms>;

}  // namespace tessel::media_insights

#define TESSEL_MEDIA_INSIGHTS_CREATION_FORMS(declaration)                                   \
  TESSEL_JSON_COMPILED_RECORD(declaration, tessel::media_insights::CompiledCreationForm<0>) \
  TESSEL_JSON_COMPILED_RECORD(declaration, tessel::media_insights::CompiledCreationForm<1>) \
  TESSEL_JSON_COMPILED_RECORD(declaration, tessel::media_insights::CompiledCreationForm<2>) \
  TESSEL_JSON_COMPILED_RECORD(declaration, tessel::media_insights::CompiledCreationForm<3>)

TESSEL_MEDIA_INSIGHTS_CREATION_FORMS(extern)
