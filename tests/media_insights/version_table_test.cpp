#include "tessel/media_insights/shared/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>

#include "../versioned/table_text.hpp"
#include "tessel/media_insights/shared/compute.hpp"
#include "tessel/media_insights/shared/creation_input.hpp"

namespace {

namespace mi = tessel::media_insights;

std::string scripts_name(std::span<const std::string_view> folders) {
  const std::pair<std::span<const std::string_view>, const char*> sets[] = {{mi::media_insights_scripts_v0, "v0"},
                                                                            {mi::media_insights_scripts_v1, "v1"},
                                                                            {mi::media_insights_scripts_v2, "v2"},
                                                                            {mi::media_insights_scripts_v3, "v3"},
                                                                            {mi::media_insights_scripts_v4, "v4"}};
  for (const auto& [set, name] : sets) {
    if (set.data() == folders.data() && set.size() == folders.size()) return name;
  }
  return "?";
}

std::string grants_name(mi::MediaInsightsRoomGrants grants) {
  if (grants == &mi::media_insights_grants_v0) return "v0";
  if (grants == &mi::media_insights_grants_v2) return "v2";
  if (grants == &mi::media_insights_grants_v3) return "v3";
  return "?";
}

// Each switch by the name the rows give it.
std::string switch_names(mi::Switches switches) {
  using enum mi::Switch;
  return tessel::test::switch_names(switches, {{HideAbsoluteValues, "HideAbsoluteValues"},
                                               {ExcludeSeedAudience, "ExcludeSeedAudience"},
                                               {DataPartners, "DataPartners"},
                                               {AdvertiserDownload, "AdvertiserDownload"},
                                               {OptionalHashing, "OptionalHashing"},
                                               {ExclusionTargeting, "ExclusionTargeting"},
                                               {ModelQualityParticipant, "ModelQualityParticipant"},
                                               {EvaluationScoring, "EvaluationScoring"},
                                               {ExtendedLalQualityStats, "ExtendedLalQualityStats"},
                                               {ParquetAudiences, "ParquetAudiences"},
                                               {ContainerResources, "ContainerResources"},
                                               {BatchedXgbTraining, "BatchedXgbTraining"},
                                               {UpdatedInsightsPrivacyPolicy, "UpdatedInsightsPrivacyPolicy"},
                                               {FixedSeedAudienceSizeFilterBug, "FixedSeedAudienceSizeFilterBug"}});
}

tessel::test::TableRow cells(const mi::MediaInsightsRoomVersion& row) {
  return {"v" + std::to_string(row.version),
          std::string(row.package_edition),
          scripts_name(row.scripts),
          grants_name(row.grants),
          std::to_string(row.audiences_validation_version),
          switch_names(row.switches)};
}

TEST(MediaInsightsVersionTable, PrintsOneRowPerVersion) {
  std::vector<tessel::test::TableRow> rows;
  for (const mi::MediaInsightsRoomVersion& row : mi::version_table) rows.push_back(cells(row));
  const std::string table =
      tessel::test::table_text({"version", "package", "scripts", "grants", "generator", "switches"}, rows);
  std::cout << table;
  EXPECT_EQ(table.find('?'), std::string::npos) << "a row's scripts, grants or switches are not named";
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), static_cast<long>(mi::version_table.size()) + 1);
}

// The rows' switches as the code reads them: the model-quality participant and the audiences
// generator's flags.
TEST(MediaInsightsVersionTable, SwitchesGiveTheRowsFacts) {
  for (const mi::MediaInsightsRoomVersion& row : mi::version_table) {
    EXPECT_EQ(row.model_quality_email().empty(), !row.switches.has(mi::Switch::ModelQualityParticipant)) << row.version;
    EXPECT_EQ(row.audiences_validation_flags().write_parquet, row.switches.has(mi::Switch::ParquetAudiences))
        << row.version;
    EXPECT_EQ(row.switches, mi::document_versions.row(row.version).switches) << row.version;
  }
}

// The documents are tagged by exactly the rows, and every row is built.
TEST(MediaInsightsVersionTable, TheDocumentsAndTheBuildFollowTheRows) {
  EXPECT_EQ(mi::MediaInsightsCompute::first_version, mi::version_table.first());
  EXPECT_EQ(mi::MediaInsightsCompute::latest_version, mi::version_table.latest());
  EXPECT_EQ(mi::CreateMediaInsights::latest_version, mi::latest_compute_version);
  EXPECT_EQ(mi::MediaInsightsBuiltVersions::list.size(), mi::version_table.size());
}

}  // namespace
