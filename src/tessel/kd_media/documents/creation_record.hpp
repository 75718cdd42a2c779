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
#include "tessel/kd_media/document_version.hpp"
#include "tessel/media/fields.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The creation inputs of a KD media DCR, one per compute version v0 to v7
// ("struct CreateKdMediaV0" ...): 26 keys in v0 and v1; from v2 "enableDropInvalidRows"
// follows "enableRuleBasedAudiences". In the array form of v2 and later, the values of
// "enableDropInvalidRows" and "modelEvaluation" may be left out when the array ends there (the
// next position is then the one named as missing); in v4 and v7 so may the last value.
namespace tessel::kd_media {

struct CreationFields : media::Participants, media::Enclaves {
  std::optional<std::vector<std::string>> data_partner_emails;
  bool enable_debug_mode = false;
  bool enable_insights = false;
  bool enable_lookalike_audiences = false;
  bool enable_remarketing = false;
  bool enable_data_partner = false;
  bool enable_hide_absolute_values_from_insights = false;
  bool enable_rule_based_audiences = false;
  bool enable_drop_invalid_rows = true;  // from v2; a left-out key reads as true
  std::optional<feature::ModelEvaluationConfig> model_evaluation;
  std::optional<bool> enable_rate_limiting_on_publish_dataset;  // absent counts as on
  std::optional<std::uint32_t> rate_limit_publish_data_window_seconds;
  std::optional<std::uint32_t> rate_limit_publish_data_num_per_window;
  std::optional<bool> enable_advertiser_audience_download;  // absent counts as off
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hash_matching_id_with;

  bool operator==(const CreationFields&) const = default;
};

// The record of the creation inputs of one form: with "enableDropInvalidRows" (and the array
// defaults of positions 16 and 17) or without, and with the array default of the last position or
// without. The creation input of every version reads and writes through the record of its form
// (json::same_record_as), so that each form's code is compiled once (compiled_codecs.hpp).
template <bool drop_invalid_rows, bool array_defaults_hashing>
struct CreationForm : CreationFields {
  bool operator==(const CreationForm&) const = default;
};

// The form of version V's creation input.
template <int V>
using CreationFormOf = CreationForm<has<V>(Switch::DropInvalidRows), has<V>(Switch::ArrayDefaultsHashing)>;

template <int V>
struct CreationInput : CreationFormOf<V> {
  bool operator==(const CreationInput&) const = default;
};

template <int V>
inline constexpr auto creation_input_name = versioned::numbered_name<V>("CreateKdMediaV");

// An optional field that the array form may leave out when `on`.
template <bool on>
inline constexpr json::FieldOptions array_default = on ? json::defaulted : json::FieldOptions{};

template <bool drop_invalid_rows, bool array_defaults_hashing>
constexpr auto describe(json::Type<CreationForm<drop_invalid_rows, array_defaults_hashing>>) {
  using F = CreationFields;
  using json::field;
  using media::field_if;
  return media::record_of(
      "CreationForm", media::participant_fields(),
      std::tuple(field("dataPartnerEmails", &F::data_partner_emails), field("enableDebugMode", &F::enable_debug_mode),
                 field("enableInsights", &F::enable_insights),
                 field("enableLookalikeAudiences", &F::enable_lookalike_audiences),
                 field("enableRemarketing", &F::enable_remarketing),
                 field("enableDataPartner", &F::enable_data_partner),
                 field("enableHideAbsoluteValuesFromInsights", &F::enable_hide_absolute_values_from_insights),
                 field("enableRuleBasedAudiences", &F::enable_rule_based_audiences)),
      field_if<drop_invalid_rows>(field("enableDropInvalidRows", &F::enable_drop_invalid_rows, json::defaulted)),
      std::tuple(field("modelEvaluation", &F::model_evaluation, array_default<drop_invalid_rows>),
                 field("enableRateLimitingOnPublishDataset", &F::enable_rate_limiting_on_publish_dataset),
                 field("rateLimitPublishDataWindowSeconds", &F::rate_limit_publish_data_window_seconds),
                 field("rateLimitPublishDataNumPerWindow", &F::rate_limit_publish_data_num_per_window),
                 field("enableAdvertiserAudienceDownload", &F::enable_advertiser_audience_download)),
      media::enclave_fields(),
      std::tuple(field("matchingIdFormat", &F::matching_id_format),
                 field("hashMatchingIdWith", &F::hash_matching_id_with, array_default<array_defaults_hashing>)));
}

template <int V>
constexpr auto describe(json::Type<CreationInput<V>>) {
  return json::same_record_as<CreationFormOf<V>>(creation_input_name<V>.view());
}

// The forms that the rows have, each compiled once (documents/creation_forms.cpp); every row's
// is one of them (compiled_documents.hpp).
using CompiledCreationForms =
    std::tuple<CreationForm<false, false>, CreationForm<true, false>, CreationForm<true, true>>;

template <std::size_t I>
using CompiledCreationForm = std::tuple_element_t<I, CompiledCreationForms>;

}  // namespace tessel::kd_media

#define TESSEL_KD_MEDIA_CREATION_FORMS(declaration)                                   \
  TESSEL_JSON_COMPILED_RECORD(declaration, tessel::kd_media::CompiledCreationForm<0>) \
  TESSEL_JSON_COMPILED_RECORD(declaration, tessel::kd_media::CompiledCreationForm<1>) \
  TESSEL_JSON_COMPILED_RECORD(declaration, tessel::kd_media::CompiledCreationForm<2>)

TESSEL_KD_MEDIA_CREATION_FORMS(extern)
