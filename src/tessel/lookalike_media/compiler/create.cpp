/*
 * Turns a creation input into a full DCR document. Whole-room input already has the document's
 * form and is moved through unchanged. Compute input is wrapped: features come from a table of
 * conditions, requirements from the matching settings and the version, and the remaining fields
 * are moved over last, since the first two steps still read the input.
 */
#include "tessel/lookalike_media/compiler/create.hpp"

#include <string_view>
#include <utility>

#include "tessel/feature/compatibility.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/media_insights/data_room/create.hpp"

namespace tessel::lookalike_media {
namespace {

// The condition under which a create step writes a feature.
enum class CreationSwitch {
  audit_log_retrieval,
  dev_computations,
  rate_limiting_on_publish_dataset,  // true or absent
  model_evaluation,                  // present, whatever its lists hold
  debug_mode,
  always,
};

bool switch_holds(const CreateLookalikeMediaComputeFields& input, CreationSwitch condition) {
  switch (condition) {
    case CreationSwitch::audit_log_retrieval:
      return input.enable_audit_log_retrieval;
    case CreationSwitch::dev_computations:
      return input.enable_dev_computations;
    case CreationSwitch::rate_limiting_on_publish_dataset:
      // Absent counts as on: absent and true both write the feature, and just an explicit false
      // leaves it out.
      return input.enable_rate_limiting_on_publish_dataset.value_or(true);
    case CreationSwitch::model_evaluation:
      return input.model_evaluation.has_value();
    case CreationSwitch::debug_mode:
      return input.enable_debug_mode;
    case CreationSwitch::always:
      return true;
  }
  // Not reached for the listed enumerators, which all return above. With no `default`, compilers
  // that warn about unhandled enumerators can point at a new one.
  return false;
}

using enum CreationSwitch;

// Each row pairs a feature with the condition that switch_holds decides from the input. The
// `always` rows look at no input field, so a caller cannot turn them off.
constexpr media_insights::CreationFeatureSlot<CreationSwitch> feature_slots[] = {
    {feature::enable_audit_log_retrieval_feature, audit_log_retrieval, 0},
    {feature::enable_dev_computations_feature, dev_computations, 0},
    {feature::enable_rate_limiting_on_publish_dataset_feature, rate_limiting_on_publish_dataset, 0},
    {feature::enable_timer_report_feature, always, 1},
    {feature::enable_model_performance_evaluation_feature, model_evaluation, 1},
    {feature::enable_debug_mode_feature, debug_mode, 1},
    {feature::generate_insights_computation_feature, always, 0},
    {feature::noisy_outputs_feature, always, 3},
};

template <int V>
LookalikeMediaDcr create_at(CreateLookalikeMediaDcrComputeRecord<V> input) {
  LookalikeMediaDcrWrapper wrapper;
  // Features and requirements only read the input, so both must be taken before
  // creation_compute_fields receives it as an rvalue.
  wrapper.features = creation_features(input, V);
  wrapper.consumes = creation_requirements(input, V);
  LookalikeMediaDcrComputeRecord<V> compute;
  // Assigning through the shared base lets one version-independent function fill the record of
  // each version.
  static_cast<LookalikeMediaComputeFields&>(compute) = creation_compute_fields(std::move(input));
  // Filling `known` is what makes the compute a known one; compile_lookalike_media_dcr rejects a
  // wrapper where it is empty.
  wrapper.compute.known.emplace(std::move(compute));
  return LookalikeMediaDcr(std::move(wrapper));
}

}  // namespace

std::vector<std::string> creation_features(const CreateLookalikeMediaComputeFields& input, int version) {
  return media_insights::slot_features(feature_slots, input, version, switch_holds);
}

feature::Requirements creation_requirements(const CreateLookalikeMediaComputeFields& input, int version) {
  feature::Requirements requirements =
      feature::legacy_lookalike_media_requirements(input.matching_id_format, input.hash_matching_id_with);
  // Earlier versions keep the legacy requirements alone. From this version on the flag is appended
  // as optional, whether or not the input has a model evaluation.
  if (version >= first_model_evaluation_version) {
    requirements.optional.push_back(
        feature::new_supported_requirement_flag(std::string(feature::multiple_matching_id_flag)));
  }
  return requirements;
}

LookalikeMediaComputeFields creation_compute_fields(CreateLookalikeMediaComputeFields&& input) {
  LookalikeMediaComputeFields compute;
  // Read while the input is still whole; the next call takes it as an rvalue.
  compute.enable_debug_mode = input.enable_debug_mode;
  media_insights::move_shared_creation_fields(std::move(input), compute);
  return compute;
}

LookalikeMediaDcr create_lookalike_media_dcr(CreateLookalikeMediaDcr input) {
  return std::visit(
      []<class Input>(Input& alternative) -> LookalikeMediaDcr {
        if constexpr (std::is_same_v<Input, CreateLookalikeMediaDcrCompute>) {
          return std::visit([]<int V>(CreateLookalikeMediaDcrComputeRecord<V>& record) {
            return create_at<V>(std::move(record));
          }, static_cast<CreateLookalikeMediaDcrCompute::Base&>(alternative));
        } else {
          // The room alternatives have the same types in both variants, so the converting
          // constructor picks the position by type: a v1 room input becomes a v1 document.
          return LookalikeMediaDcr(std::move(alternative));
        }
      },
      static_cast<CreateLookalikeMediaDcr::variant&>(input));
}

}  // namespace tessel::lookalike_media
