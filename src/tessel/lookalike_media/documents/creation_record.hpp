#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/lookalike_media/document_version.hpp"
#include "tessel/media/fields.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The creation input of a compute version v0 to v3 of a lookalike media DCR's wrapper form, a
// flat record of switches and settings ("struct CreateLookalikeMediaDcrComputeV0" ...: 18 keys in
// v0, 20 from v1).
namespace tessel::lookalike_media {

struct CreationFields : media::Participants, media::Enclaves {
  bool enable_audit_log_retrieval = false;
  bool enable_dev_computations = false;
  bool enable_debug_mode = false;                                  // from v1
  std::optional<feature::ModelEvaluationConfig> model_evaluation;  // from v1
  std::optional<bool> enable_rate_limiting_on_publish_dataset;     // absent counts as on
  std::optional<std::uint32_t> rate_limit_publish_data_window_seconds;
  std::optional<std::uint32_t> rate_limit_publish_data_num_per_window;
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hash_matching_id_with;

  bool operator==(const CreationFields&) const = default;
};

// The record of the creation inputs without the debug mode and the model evaluation, or with
// them. The creation input of every version reads and writes through the record of its form
// (json::same_record_as), so that the code of each is compiled once (record_forms.cpp).
template <bool evaluated>
struct CreationForm : CreationFields {
  bool operator==(const CreationForm&) const = default;
};

template <int V>
using CreationFormOf = CreationForm<has<V>(ComputeSwitch::DebugAndModelEvaluation)>;

template <int V>
struct CreationInput : CreationFormOf<V> {
  bool operator==(const CreationInput&) const = default;
};

template <int V>
inline constexpr auto creation_record_name = versioned::numbered_name<V>("CreateLookalikeMediaDcrComputeV");

template <bool evaluated>
constexpr auto describe(json::Type<CreationForm<evaluated>>) {
  using F = CreationFields;
  using json::field;
  return media::record_of(
      "CreationForm", media::participant_fields(),
      std::tuple(field("enableAuditLogRetrieval", &F::enable_audit_log_retrieval),
                 field("enableDevComputations", &F::enable_dev_computations)),
      media::field_if<evaluated>(field("enableDebugMode", &F::enable_debug_mode)),
      // The array form may leave out the model evaluation alone: an array that ends there fails at
      // the next position, which has no default.
      media::field_if<evaluated>(field("modelEvaluation", &F::model_evaluation, json::defaulted)),
      std::tuple(field("enableRateLimitingOnPublishDataset", &F::enable_rate_limiting_on_publish_dataset),
                 field("rateLimitPublishDataWindowSeconds", &F::rate_limit_publish_data_window_seconds),
                 field("rateLimitPublishDataNumPerWindow", &F::rate_limit_publish_data_num_per_window)),
      media::enclave_fields(),
      std::tuple(field("matchingIdFormat", &F::matching_id_format),
                 field("hashMatchingIdWith", &F::hash_matching_id_with)));
}

template <int V>
constexpr auto describe(json::Type<CreationInput<V>>) {
  return json::same_record_as<CreationFormOf<V>>(creation_record_name<V>.view());
}

}  // namespace tessel::lookalike_media

TESSEL_JSON_COMPILED_RECORD(extern, tessel::lookalike_media::CreationForm<false>)
TESSEL_JSON_COMPILED_RECORD(extern, tessel::lookalike_media::CreationForm<true>)
