/*
 * Turns the input of a create step into three parts of a new DCR: its feature list, its
 * requirements on datasets and the shared compute fields. Features come from a table whose rows
 * name a switch, and switch_holds answers that switch from the input. Requirements are built from
 * two of the same input flags plus the matching id settings. The first two parts only read the
 * input, while the compute fields consume it.
 */
#include "tessel/media_insights/data_room/create.hpp"

#include <string_view>

#include "tessel/feature/media_features.hpp"
#include "tessel/feature/requirement_flag.hpp"

namespace tessel::media_insights {
namespace {

// The condition under which a create step writes a feature.
enum class CreationSwitch {
  lookalike,
  insights,
  retargeting,
  hide_absolute_values_from_insights,
  rate_limiting_on_publish_dataset,  // true or absent
  model_evaluation,                  // present, whatever its lists hold
  debug_mode,
  data_partner,
  advertiser_audience_download,  // true; absent counts as false
  exclusion_targeting,
  always,
};

// Passed to slot_features as the callback that links a table row to the input. A new enumerator
// needs a case here, otherwise its rows fall through to false.
bool switch_holds(const CreateMediaInsightsFields& input, CreationSwitch condition) {
  switch (condition) {
    case CreationSwitch::lookalike:
      return input.enable_lookalike;
    case CreationSwitch::insights:
      return input.enable_insights;
    case CreationSwitch::retargeting:
      return input.enable_retargeting;
    case CreationSwitch::hide_absolute_values_from_insights:
      return input.hide_absolute_values_from_insights;
    case CreationSwitch::rate_limiting_on_publish_dataset:
      // Only an explicit false turns this off: absent gives true, the reverse of the audience
      // download case below.
      return input.enable_rate_limiting_on_publish_dataset.value_or(true);
    case CreationSwitch::model_evaluation:
      return input.model_evaluation.has_value();
    case CreationSwitch::debug_mode:
      return input.enable_debug_mode;
    case CreationSwitch::data_partner:
      return input.enable_data_partner;
    case CreationSwitch::advertiser_audience_download:
      return input.enable_advertiser_audience_download.value_or(false);
    case CreationSwitch::exclusion_targeting:
      return input.enable_exclusion_targeting;
    case CreationSwitch::always:
      return true;
  }
  // Reached only by a value that matches no case, since each case returns.
  return false;
}

using enum CreationSwitch;

// Pairs each feature with the switch that decides it. Rows marked `always` depend on no input
// field, so for them switch_holds is true for every input.
constexpr CreationFeatureSlot<CreationSwitch> feature_slots[] = {
    {feature::enable_lookalike_feature, lookalike, 0},
    {feature::enable_insights_feature, insights, 0},
    {feature::enable_retargeting_feature, retargeting, 0},
    {feature::hide_absolute_values_from_insights_feature, hide_absolute_values_from_insights, 1},
    {feature::enable_rate_limiting_on_publish_dataset_feature, rate_limiting_on_publish_dataset, 0},
    {feature::enable_model_performance_evaluation_feature, model_evaluation, 0},
    {feature::enable_debug_mode_feature, debug_mode, 0},
    {feature::enable_data_partner_feature, data_partner, 2},
    {feature::enable_timer_report_feature, always, 0},
    {feature::noisy_outputs_feature, always, 0},
    {feature::enable_exclude_seed_audience_feature, always, 1},
    {feature::enable_batched_xgb_training_feature, always, 4},
    {feature::enable_updated_insights_privacy_policy_feature, always, 4},
    {feature::enable_advertiser_audience_download_feature, advertiser_audience_download, 2},
    {feature::enable_exclusion_targeting_feature, exclusion_targeting, 3},
    {feature::enable_extended_lal_quality_stats_feature, always, 3},
    {feature::fixed_seed_audience_size_filter_bug_feature, always, 5},
};

feature::RequirementExpression has_dataset(std::string_view flag) {
  return feature::requirement_has(feature::new_dataset_requirement_flag(std::string(flag)));
}

}  // namespace

std::vector<std::string> creation_features(const CreateMediaInsightsFields& input, int version) {
  return slot_features(feature_slots, input, version, switch_holds);
}

feature::ConsumerRequirements creation_requirements(const CreateMediaInsightsFields& input) {
  return media_creation_requirements(input.enable_insights, input.enable_lookalike, input.matching_id_format,
                                     input.hash_matching_id_with);
}

// Takes plain values instead of the create input, so a caller with another input type can build
// the same requirements. The result is one conjunction of three to five terms.
feature::ConsumerRequirements media_creation_requirements(bool insights, bool lookalike,
                                                          feature::FormatType matching_id_format,
                                                          std::optional<feature::HashingAlgorithm> hashing) {
  feature::ConsumerRequirements consumes;
  // These four are listed whatever the flags say, so segments stay in the optional list even when
  // a term below also requires them.
  consumes.optional = {
      feature::new_dataset_requirement_flag(std::string(feature::demographics_data_flag)),
      feature::new_dataset_requirement_flag(std::string(feature::embeddings_data_flag)),
      feature::new_dataset_requirement_flag(std::string(feature::segments_data_flag)),
      feature::new_supported_requirement_flag(std::string(feature::multiple_matching_id_flag)),
  };
  std::vector<feature::RequirementExpression> required;
  required.push_back(has_dataset(feature::matching_data_flag));
  if (insights) required.push_back(has_dataset(feature::segments_data_flag));
  // Lookalike alone is met by either segments or embeddings. With insights also on, the separate
  // segments term already satisfies this one, so embeddings alone are not enough; the conjunction
  // then has five terms.
  if (lookalike) {
    required.push_back(feature::requirement_or(
        {has_dataset(feature::segments_data_flag), has_dataset(feature::embeddings_data_flag)}));
  }
  required.push_back(feature::requirement_has(feature::matching_id_format_requirement_flag(matching_id_format)));
  // Added even when `hashing` is empty, so the absence of hashing is itself turned into a
  // requirement flag.
  required.push_back(feature::requirement_has(feature::matching_id_hashing_requirement_flag(hashing)));
  consumes.required = feature::requirement_and(std::move(required));
  return consumes;
}

// The input may be moved from afterwards, so call creation_features and creation_requirements on
// it first. Fields that the move leaves untouched keep the defaults of MediaInsightsComputeFields.
MediaInsightsComputeFields creation_compute_fields(CreateMediaInsightsFields&& input) {
  MediaInsightsComputeFields compute;
  move_shared_creation_fields(std::move(input), compute);
  return compute;
}

}  // namespace tessel::media_insights
