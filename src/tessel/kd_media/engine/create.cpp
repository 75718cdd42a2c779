/*
 * Works out what a new DCR contains for a given version. The slot table pairs a feature with a
 * test on the input and, where needed, a version switch; creation_features evaluates it, and
 * creation_requirements builds what the DCR consumes. Both read the switches from the version's
 * row in document_versions, so a version's behaviour is changed there and not by comparing version
 * numbers here.
 */
#include "tessel/kd_media/engine/create.hpp"

#include "tessel/feature/media_features.hpp"
#include "tessel/feature/requirement_flag.hpp"

namespace tessel::kd_media {
namespace {

using Input = CreationFields;
using media::always_written;

// The first twelve are every version's; the second generation adds the rest, version by version.
constexpr media::CreationFeatureSlot<Input, Switch> feature_slots[] = {
    {feature::enable_lookalike_audiences_feature, [](const Input& in) { return in.enable_lookalike_audiences; }},
    {feature::enable_insights_feature, [](const Input& in) { return in.enable_insights; }},
    {feature::enable_remarketing_feature, [](const Input& in) { return in.enable_remarketing; }},
    {feature::enable_rate_limiting_on_publish_dataset_feature, media::rate_limiting_on_publish_dataset<Input>},
    {feature::enable_hide_absolute_audience_sizes_feature,
     [](const Input& in) { return in.enable_hide_absolute_values_from_insights; }},
    {feature::enable_model_performance_evaluation_feature, media::model_evaluation_given<Input>},
    {feature::enable_debug_mode_feature, media::debug_mode<Input>},
    {feature::enable_data_partner_feature, [](const Input& in) { return in.enable_data_partner; }},
    {feature::enable_timer_report_feature, always_written<Input>},
    {feature::enable_exclude_seed_audience_feature, always_written<Input>},
    {feature::enable_advertiser_audience_download_feature,
     [](const Input& in) { return in.enable_advertiser_audience_download.value_or(false); }},
    {feature::enable_rule_based_audiences_feature, [](const Input& in) { return in.enable_rule_based_audiences; }},
    {feature::enable_drop_invalid_rows_feature, [](const Input& in) { return in.enable_drop_invalid_rows; },
     Switch::DropInvalidRows},
    {feature::enable_publisher_dataset_validation_feature, always_written<Input>, Switch::DropInvalidRows},
    {feature::fixed_validation_drop_duplicates_bug_feature, always_written<Input>, Switch::FixedValidation},
    {feature::fixed_validation_drop_duplicates_bug_pandas_feature, always_written<Input>,
     Switch::FixedPandasValidation},
};

}  // namespace

// The switch and the input test must both agree. With enable_drop_invalid_rows set, a version
// whose row lacks Switch::DropInvalidRows still does not get that feature.
std::vector<std::string> creation_features(const CreationFields& input, int version) {
  return media::slot_features(feature_slots, input, document_versions.row(version).switches);
}

// Starts from the requirements shared with media insights, which depend on the input's insights,
// lookalike and matching id settings.
feature::ConsumerRequirements creation_requirements(const CreationFields& input, int version) {
  feature::ConsumerRequirements consumes = media::media_creation_requirements(
      input.enable_insights, input.enable_lookalike_audiences, input.matching_id_format, input.hash_matching_id_with);
  // Depends on the version alone, not on input.enable_drop_invalid_rows: the flag says that the
  // DCR supports dropping invalid rows, even when this one does not ask for it.
  if (document_versions.row(version).switches.has(Switch::DropInvalidRows)) {
    // Inserted at the front, so optional requirements [a, b] become [flag, a, b]; appending would
    // give a different order in the stored DCR.
    consumes.optional.insert(consumes.optional.begin(),
                             feature::new_supported_requirement_flag(std::string(feature::drop_invalid_rows_flag)));
  }
  return consumes;
}

KdMediaDcr create_kd_media_dcr_for_version(CreateKdMedia input) {
  // Turns the version held by the input into the template argument V. The input is moved through,
  // so the caller's object is given up.
  return versioned::visit_built<CreateBuiltVersions>(std::move(input), []<int V>(CreationInput<V>&& version_input) {
    // The step for V computes the features and requirements first and moves the values out of the
    // input afterwards; the other order would test fields already emptied.
    return create_dcr_at<V>(std::move(version_input));
  });
}

}  // namespace tessel::kd_media
