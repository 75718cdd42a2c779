/*
 * Answers yes-or-no questions about a DCR's feature list, each by looking up a flag name from the
 * header with has_feature. The tests keep no state and can be called in any order. Two of them,
 * both for the model performance evaluation, also require a lookalike flag, and they differ in
 * which one.
 */
#include "tessel/feature/media_features.hpp"

#include "tessel/feature/features.hpp"

namespace tessel::feature {

bool has_enable_lookalike_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_lookalike_feature);
}

bool has_enable_insights_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_insights_feature);
}

bool has_enable_retargeting_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_retargeting_feature);
}

bool has_enable_rate_limiting_on_publish_dataset_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_rate_limiting_on_publish_dataset_feature);
}

bool has_enable_debug_mode_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_debug_mode_feature);
}

bool has_enable_data_partner_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_data_partner_feature);
}

bool has_enable_advertiser_audience_download_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_advertiser_audience_download_feature);
}

bool has_enable_exclusion_targeting_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_exclusion_targeting_feature);
}

// The evaluation flag alone gives false: the list must also hold "ENABLE_LOOKALIKE".
// "ENABLE_LOOKALIKE_AUDIENCES" does not stand in for it, as that is another entry.
bool has_enable_model_performance_evaluation_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_model_performance_evaluation_feature) && has_enable_lookalike_feature(features);
}

bool has_enable_remarketing_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_remarketing_feature);
}

bool has_enable_lookalike_audiences_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_lookalike_audiences_feature);
}

bool has_enable_rule_based_audiences_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_rule_based_audiences_feature);
}

bool has_enable_drop_invalid_rows_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_drop_invalid_rows_feature);
}

// Reads the same evaluation flag as has_enable_model_performance_evaluation_feature but pairs it
// with "ENABLE_LOOKALIKE_AUDIENCES". A list of "ENABLE_MODEL_PERFORMANCE_EVALUATION" and
// "ENABLE_LOOKALIKE" is therefore true there and false here, so a compiler must call the test of
// its own family.
bool has_lookalike_audiences_model_performance_evaluation_feature(const std::vector<std::string>& features) {
  return has_feature(features, enable_model_performance_evaluation_feature) &&
         has_enable_lookalike_audiences_feature(features);
}

}  // namespace tessel::feature
