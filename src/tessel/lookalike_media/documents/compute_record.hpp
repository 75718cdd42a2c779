#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/lookalike_media/document_version.hpp"
#include "tessel/media/compute_fields.hpp"
#include "tessel/media/fields.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The compute part of a lookalike media DCR of the wrapper form, one record per compute
// version v0 to v3 ("struct LookalikeMediaDcrComputeV0" ...): fifteen fields in v0; from v1
// the debug mode and the model evaluation make seventeen.
namespace tessel::lookalike_media {

using media::default_rate_limit_publish_data_num_per_window;
using media::default_rate_limit_publish_data_window_seconds;

struct DcrComputeFields : media::Participants, media::Enclaves {
  bool enable_debug_mode = false;  // from v1
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hash_matching_id_with;
  std::optional<feature::ModelEvaluationConfig> model_evaluation;  // from v1
  std::uint32_t rate_limit_publish_data_window_seconds = default_rate_limit_publish_data_window_seconds;
  std::uint32_t rate_limit_publish_data_num_per_window = default_rate_limit_publish_data_num_per_window;

  bool operator==(const DcrComputeFields&) const = default;
};

// The record of the compute versions without the debug mode and the model evaluation, or with
// them. The record of every version reads and writes through the record of its form
// (json::same_record_as), so that the code of each is compiled once (record_forms.cpp).
template <bool evaluated>
struct ComputeForm : DcrComputeFields {
  bool operator==(const ComputeForm&) const = default;
};

template <int V>
using ComputeFormOf = ComputeForm<has<V>(ComputeSwitch::DebugAndModelEvaluation)>;

template <int V>
struct ComputeRecord : ComputeFormOf<V> {
  bool operator==(const ComputeRecord&) const = default;
};

template <int V>
inline constexpr auto compute_record_name = versioned::numbered_name<V>("LookalikeMediaDcrComputeV");

// Absent rate limits take their defaults, also in an array that ends before them; null is refused.
template <bool evaluated>
constexpr auto describe(json::Type<ComputeForm<evaluated>>) {
  using F = DcrComputeFields;
  using json::field;
  using media::field_if;
  return media::record_of(
      "ComputeForm", media::participant_fields(), field_if<evaluated>(field("enableDebugMode", &F::enable_debug_mode)),
      std::tuple(field("matchingIdFormat", &F::matching_id_format),
                 field("hashMatchingIdWith", &F::hash_matching_id_with)),
      field_if<evaluated>(field("modelEvaluation", &F::model_evaluation)), media::enclave_fields(),
      std::tuple(
          field("rateLimitPublishDataWindowSeconds", &F::rate_limit_publish_data_window_seconds, json::defaulted),
          field("rateLimitPublishDataNumPerWindow", &F::rate_limit_publish_data_num_per_window, json::defaulted)));
}

template <int V>
constexpr auto describe(json::Type<ComputeRecord<V>>) {
  return json::same_record_as<ComputeFormOf<V>>(compute_record_name<V>.view());
}

using LookalikeMediaDcrComputeV0 = ComputeRecord<0>;
using LookalikeMediaDcrComputeV1 = ComputeRecord<1>;
using LookalikeMediaDcrComputeV2 = ComputeRecord<2>;
using LookalikeMediaDcrComputeV3 = ComputeRecord<3>;

}  // namespace tessel::lookalike_media

TESSEL_JSON_COMPILED_RECORD(extern, tessel::lookalike_media::ComputeForm<false>)
TESSEL_JSON_COMPILED_RECORD(extern, tessel::lookalike_media::ComputeForm<true>)
