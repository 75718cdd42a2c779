/*
 * Builds a DCR from a creation input. A whole room moves into the DCR as it is, while a compute
 * input of version V becomes a wrapper around a compute record of the same V. That number also
 * selects the row of switches that decides which features and requirements the wrapper gets.
 */
#include "tessel/lookalike_media/engine/create.hpp"

#include <string_view>
#include <utility>

#include "tessel/feature/compatibility.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/media/creation.hpp"

namespace tessel::lookalike_media {
namespace {

using Input = CreationFields;
using media::always_written;

// The debug mode, the model evaluation and the timer report come with the compute versions that
// have them, the noisy outputs with those whose scripts ask for noise (versions.def).
constexpr media::CreationFeatureSlot<Input, ComputeSwitch> feature_slots[] = {
    {feature::enable_audit_log_retrieval_feature, [](const Input& in) { return in.enable_audit_log_retrieval; }},
    {feature::enable_dev_computations_feature, [](const Input& in) { return in.enable_dev_computations; }},
    {feature::enable_rate_limiting_on_publish_dataset_feature, media::rate_limiting_on_publish_dataset<Input>},
    {feature::enable_timer_report_feature, always_written<Input>, ComputeSwitch::DebugAndModelEvaluation},
    {feature::enable_model_performance_evaluation_feature, media::model_evaluation_given<Input>,
     ComputeSwitch::DebugAndModelEvaluation},
    {feature::enable_debug_mode_feature, media::debug_mode<Input>, ComputeSwitch::DebugAndModelEvaluation},
    {feature::generate_insights_computation_feature, always_written<Input>},
    {feature::noisy_outputs_feature, always_written<Input>, ComputeSwitch::NoisyOutputs},
};

template <int V>
LookalikeMediaDcr create_at(CreationInput<V> input) {
  LookalikeMediaDcrWrapper wrapper;
  // Features and requirements are read from the input before its contents are moved into the
  // compute; in the other order they could read moved-from fields.
  wrapper.features = creation_features(input, V);
  wrapper.consumes = creation_requirements(input, V);
  ComputeRecord<V> compute;
  // Assigning the base part fills the whole record, since ComputeRecord<V> adds no fields of its
  // own.
  static_cast<DcrComputeFields&>(compute) = creation_compute_fields(std::move(input));
  wrapper.compute.known.emplace(std::move(compute));
  return LookalikeMediaDcr(std::move(wrapper));
}

}  // namespace

std::vector<std::string> creation_features(const CreationFields& input, int version) {
  // The version's switches go along with the input because a slot can depend on one: the debug
  // mode feature needs DebugAndModelEvaluation, which v0 lacks.
  return media::slot_features(feature_slots, input, compute_document_versions.row(version).switches);
}

feature::Requirements creation_requirements(const CreationFields& input, int version) {
  feature::Requirements requirements =
      feature::legacy_lookalike_media_requirements(input.matching_id_format, input.hash_matching_id_with);
  // The flag is appended after the legacy optional requirements, so their order is kept; v0 gets
  // the legacy requirements alone.
  if (compute_document_versions.row(version).switches.has(ComputeSwitch::DebugAndModelEvaluation)) {
    requirements.optional.push_back(
        feature::new_supported_requirement_flag(std::string(feature::multiple_matching_id_flag)));
  }
  return requirements;
}

DcrComputeFields creation_compute_fields(CreationFields&& input) {
  DcrComputeFields compute;
  // A v0 input read from JSON has no key for this, so the default false is carried over.
  compute.enable_debug_mode = input.enable_debug_mode;
  media::move_shared_creation_fields(std::move(input), compute);
  return compute;
}

LookalikeMediaDcr create_lookalike_media_dcr(CreateLookalikeMediaDcr input) {
  return std::visit(
      []<class Input>(Input& alternative) -> LookalikeMediaDcr {
        if constexpr (std::is_same_v<Input, CreateLookalikeMediaDcrCompute>) {
          // V is deduced from the type of the record held, which makes the run-time choice of
          // version a compile-time argument.
          return std::visit([]<int V>(CreationInput<V>& record) { return create_at<V>(std::move(record)); },
                            static_cast<CreateLookalikeMediaDcrCompute::Base&>(alternative));
        } else {
          return LookalikeMediaDcr(std::move(alternative));
        }
      },
      static_cast<CreateLookalikeMediaDcr::variant&>(input));
}

}  // namespace tessel::lookalike_media
