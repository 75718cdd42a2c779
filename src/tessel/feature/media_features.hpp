/*
 * Fixes the text of the media feature flags in one place and declares tests over a list of such
 * texts. A flag is on when its text is in the list, so there is no "off" entry and an empty list
 * turns everything off. Some flags have a test function here; the others are only names, for code
 * that looks them up itself. The tests take the whole list rather than one entry because the model
 * performance evaluation depends on two flags.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The feature flags of the media DCRs (media insights, lookalike media, KD media): the names
// their create steps write, and the tests their compilers make on a DCR's feature list.
// Every test is an exact match of one entry (see has_feature).
namespace tessel::feature {

// The text, not the constant's name, is what a feature list holds. Changing a text here means that
// lists already written with the old one no longer match.
inline constexpr std::string_view enable_lookalike_feature = "ENABLE_LOOKALIKE";
inline constexpr std::string_view enable_insights_feature = "ENABLE_INSIGHTS";
inline constexpr std::string_view enable_retargeting_feature = "ENABLE_RETARGETING";
// Has no test function below. The KD media flag for hiding audience sizes is a separate text, and
// neither one switches on the other.
inline constexpr std::string_view hide_absolute_values_from_insights_feature = "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS";
inline constexpr std::string_view enable_rate_limiting_on_publish_dataset_feature =
    "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET";
// Shared by two tests below, which differ in the lookalike flag they require beside it.
inline constexpr std::string_view enable_model_performance_evaluation_feature = "ENABLE_MODEL_PERFORMANCE_EVALUATION";
inline constexpr std::string_view enable_debug_mode_feature = "ENABLE_DEBUG_MODE";
inline constexpr std::string_view enable_data_partner_feature = "ENABLE_DATA_PARTNER";
// This name and those after it, up to the advertiser audience download, have no test function
// below.
inline constexpr std::string_view enable_timer_report_feature = "ENABLE_TIMER_REPORT";
inline constexpr std::string_view noisy_outputs_feature = "NOISY_OUTPUTS";
inline constexpr std::string_view enable_exclude_seed_audience_feature = "ENABLE_EXCLUDE_SEED_AUDIENCE";
inline constexpr std::string_view enable_batched_xgb_training_feature = "ENABLE_BATCHED_XGB_TRAINING";
inline constexpr std::string_view enable_updated_insights_privacy_policy_feature =
    "ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY";
inline constexpr std::string_view enable_advertiser_audience_download_feature = "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD";
inline constexpr std::string_view enable_exclusion_targeting_feature = "ENABLE_EXCLUSION_TARGETING";
// From here to the end of this group the names again have no test function below.
inline constexpr std::string_view enable_extended_lal_quality_stats_feature = "ENABLE_EXTENDED_LAL_QUALITY_STATS";
inline constexpr std::string_view fixed_seed_audience_size_filter_bug_feature = "FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG";
inline constexpr std::string_view enable_audit_log_retrieval_feature = "ENABLE_AUDIT_LOG_RETRIEVAL";
inline constexpr std::string_view enable_dev_computations_feature = "ENABLE_DEV_COMPUTATIONS";
inline constexpr std::string_view generate_insights_computation_feature = "GENERATE_INSIGHTS_COMPUTATION";

// The KD media names of features that the other families name differently, and its own.
inline constexpr std::string_view enable_lookalike_audiences_feature = "ENABLE_LOOKALIKE_AUDIENCES";
// Not interchangeable with "ENABLE_RETARGETING": a list that holds only one of the two passes only
// that one's test.
inline constexpr std::string_view enable_remarketing_feature = "ENABLE_REMARKETING";
inline constexpr std::string_view enable_hide_absolute_audience_sizes_feature = "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES";
inline constexpr std::string_view enable_rule_based_audiences_feature = "ENABLE_RULE_BASED_AUDIENCES";
inline constexpr std::string_view enable_drop_invalid_rows_feature = "ENABLE_DROP_INVALID_ROWS";
inline constexpr std::string_view enable_publisher_dataset_validation_feature = "ENABLE_PUBLISHER_DATASET_VALIDATION";
// This text is the beginning of the next one, but a list that holds only the longer "_PANDAS"
// entry does not have this feature, since entries are compared whole.
inline constexpr std::string_view fixed_validation_drop_duplicates_bug_feature = "FIXED_VALIDATION_DROP_DUPLICATES_BUG";
inline constexpr std::string_view fixed_validation_drop_duplicates_bug_pandas_feature =
    "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS";

// False for an empty list, like the other tests. Repeated entries and their order make no
// difference.
bool has_enable_lookalike_feature(const std::vector<std::string>& features);
bool has_enable_insights_feature(const std::vector<std::string>& features);
bool has_enable_retargeting_feature(const std::vector<std::string>& features);
bool has_enable_rate_limiting_on_publish_dataset_feature(const std::vector<std::string>& features);
bool has_enable_debug_mode_feature(const std::vector<std::string>& features);
bool has_enable_data_partner_feature(const std::vector<std::string>& features);
bool has_enable_advertiser_audience_download_feature(const std::vector<std::string>& features);
bool has_enable_exclusion_targeting_feature(const std::vector<std::string>& features);
// The model performance evaluation counts only together with lookalike.
bool has_enable_model_performance_evaluation_feature(const std::vector<std::string>& features);

// The KD media tests; the model performance evaluation counts only together with lookalike audiences.
bool has_enable_remarketing_feature(const std::vector<std::string>& features);
// Independent of has_enable_lookalike_feature: "ENABLE_LOOKALIKE" in the list does not make this
// true, nor the other way round.
bool has_enable_lookalike_audiences_feature(const std::vector<std::string>& features);
bool has_enable_rule_based_audiences_feature(const std::vector<std::string>& features);
bool has_enable_drop_invalid_rows_feature(const std::vector<std::string>& features);
// The counterpart of has_enable_model_performance_evaluation_feature; the evaluation flag is the
// same, so calling the wrong one of the two fails silently with false.
bool has_lookalike_audiences_model_performance_evaluation_feature(const std::vector<std::string>& features);

}  // namespace tessel::feature
