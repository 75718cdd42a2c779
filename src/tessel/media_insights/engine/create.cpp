/*
 * Works out, from the fields common to all creation inputs, the three parts of a new DCR: its
 * feature list, its consumer requirements and its compute fields. No function here is a template
 * over the version; only the feature list depends on it, through the switches of the version's
 * row. The first two functions read the input and the third empties it, so the third has to run
 * last.
 */
#include "tessel/media_insights/engine/create.hpp"

#include <string_view>

#include "tessel/feature/media_features.hpp"
#include "tessel/feature/requirement_flag.hpp"

namespace tessel::media_insights {
namespace {

using Input = CreationFields;

// A row with a third entry is a candidate only in versions whose row has that switch; a row
// without one is a candidate in every version. For example, a v0 input never yields the
// hide-absolute-values feature, because that switch starts at v1.
constexpr media::CreationFeatureSlot<Input, Switch> feature_slots[] = {
    {feature::enable_lookalike_feature, [](const Input& in) { return in.enable_lookalike; }},
    {feature::enable_insights_feature, [](const Input& in) { return in.enable_insights; }},
    {feature::enable_retargeting_feature, [](const Input& in) { return in.enable_retargeting; }},
    {feature::hide_absolute_values_from_insights_feature,
     [](const Input& in) { return in.hide_absolute_values_from_insights; }, Switch::HideAbsoluteValues},
    {feature::enable_rate_limiting_on_publish_dataset_feature, media::rate_limiting_on_publish_dataset<Input>},
    {feature::enable_model_performance_evaluation_feature, media::model_evaluation_given<Input>},
    {feature::enable_debug_mode_feature, media::debug_mode<Input>},
    {feature::enable_data_partner_feature, [](const Input& in) { return in.enable_data_partner; },
     Switch::DataPartners},
    {feature::enable_timer_report_feature, media::always_written<Input>},
    {feature::noisy_outputs_feature, media::always_written<Input>},
    {feature::enable_exclude_seed_audience_feature, media::always_written<Input>, Switch::ExcludeSeedAudience},
    {feature::enable_batched_xgb_training_feature, media::always_written<Input>, Switch::BatchedXgbTraining},
    {feature::enable_updated_insights_privacy_policy_feature, media::always_written<Input>,
     Switch::UpdatedInsightsPrivacyPolicy},
    {feature::enable_advertiser_audience_download_feature,  // true; absent counts as false
     [](const Input& in) { return in.enable_advertiser_audience_download.value_or(false); },
     Switch::AdvertiserDownload},
    {feature::enable_exclusion_targeting_feature, [](const Input& in) { return in.enable_exclusion_targeting; },
     Switch::ExclusionTargeting},
    {feature::enable_extended_lal_quality_stats_feature, media::always_written<Input>, Switch::ExtendedLalQualityStats},
    {feature::fixed_seed_audience_size_filter_bug_feature, media::always_written<Input>,
     Switch::FixedSeedAudienceSizeFilterBug},
};

}  // namespace

// The row is looked up at run time, so `version` must be one that the version table has.
std::vector<std::string> creation_features(const CreationFields& input, int version) {
  return media::slot_features(feature_slots, input, document_versions.row(version).switches);
}

// Only insights, lookalike, the matching id format and its hashing count here; retargeting, for
// instance, changes the features but not the requirements.
feature::ConsumerRequirements creation_requirements(const CreationFields& input) {
  return media::media_creation_requirements(input.enable_insights, input.enable_lookalike, input.matching_id_format,
                                            input.hash_matching_id_with);
}

// Leaves `input` moved from. The data partner emails are no part of the result, so create_dcr_at
// moves them out itself before this call.
media::ComputeFields creation_compute_fields(CreationFields&& input) {
  media::ComputeFields compute;
  media::move_shared_creation_fields(std::move(input), compute);
  return compute;
}

}  // namespace tessel::media_insights
