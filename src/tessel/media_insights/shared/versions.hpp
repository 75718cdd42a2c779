#pragma once

#include "tessel/versioned/version_table.hpp"

// The compute versions of media insights DCRs and what each has, read from the rows of
// versions.def; a creation input has the same versions.
namespace tessel::media_insights {

// What a version has, the last column of versions.def.
enum class Switch {
  // The configuration's "hideAbsoluteValuesFromInsights", and the creation input's key of that
  // name and its feature.
  HideAbsoluteValues,
  ExcludeSeedAudience,  // the creation writes ENABLE_EXCLUDE_SEED_AUDIENCE
  // The data partner role: records with "dataPartnerEmails", the creation input's
  // "enableDataPartner" and its feature.
  DataPartners,
  AdvertiserDownload,       // the advertiser's audience download, and its creation key and feature
  OptionalHashing,          // the creation array may end before "hashMatchingIdWith"
  ExclusionTargeting,       // exclusion targeting, and its configuration and creation keys and feature
  ModelQualityParticipant,  // the fixed participant who gets the model-quality report
  // The lookalike models scored once more ("score_users_for_model_evaluation") for the
  // model-quality report alone.
  EvaluationScoring,
  ExtendedLalQualityStats,         // the creation writes ENABLE_EXTENDED_LAL_QUALITY_STATS
  ParquetAudiences,                // the validated audiences are "dataset.parquet"
  ContainerResources,              // the memory size and chunk cache ratio of the heavier Python containers
  BatchedXgbTraining,              // the creation writes ENABLE_BATCHED_XGB_TRAINING
  UpdatedInsightsPrivacyPolicy,    // the creation writes ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY
  FixedSeedAudienceSizeFilterBug,  // the creation writes FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG
};

using Switches = versioned::Switches<Switch>;

// What the documents of a version are: its tag and its switches.
struct MediaInsightsDocumentVersion {
  int version;
  Switches switches;
};

inline constexpr auto document_versions = versioned::table_of<MediaInsightsDocumentVersion>({
#define MEDIA_INSIGHTS_VERSION(version, edition, scripts, grants, generator, switches) {version, switches},
#include "tessel/media_insights/versions.def"
});

inline constexpr int first_compute_version = document_versions.first();
inline constexpr int latest_compute_version = document_versions.latest();

// Whether compute version V has `named`.
template <int V>
constexpr bool has(Switch named) {
  return document_versions.row(V).switches.has(named);
}

// The upgrade gives the data partners to the step into the first version that has them.
static_assert(document_versions.kept_once_set(Switch::DataPartners),
              "once a version has data partners, every later one has them");

}  // namespace tessel::media_insights
