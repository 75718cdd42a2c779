#include "tessel/kd_media/data_room/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "../versioned/table_text.hpp"
#include "tessel/kd_media/data_room/compute.hpp"
#include "tessel/kd_media/data_room/create.hpp"
#include "tessel/kd_media/data_room/creation_input.hpp"
#include "tessel/media/room_graph.hpp"

namespace {

namespace kd = tessel::kd_media;

std::string text(bool value) { return value ? "yes" : "no"; }

std::string folders(const kd::KdMediaRoomVersion& row) {
  std::string names;
  for (std::string_view folder : row.script_folders) names += (names.empty() ? "" : ",") + std::string(folder);
  return names;
}

tessel::test::TableRow cells(const kd::KdMediaRoomVersion& row, const kd::KdMediaDocumentVersion& document) {
  return {"v" + std::to_string(row.version),
          row.generation == kd::KdMediaRoomGeneration::first ? "first" : "second",
          std::string(row.package_edition),
          folders(row),
          std::to_string(row.validation_version),
          text(row.validation_environment_per_dataset),
          text(row.audiences_ingestion_report_grants),
          text(document.fixed_validation),
          text(document.fixed_pandas_validation),
          text(document.creation_array_defaults_hashing)};
}

TEST(KdMediaVersionTable, PrintsOneRowPerVersion) {
  std::vector<tessel::test::TableRow> rows;
  for (std::size_t i = 0; i < kd::version_count; ++i)
    rows.push_back(cells(kd::version_table[i], kd::document_versions[i]));
  const std::string table =
      tessel::test::table_text({"version", "generation", "package", "scripts", "validation", "env per dataset",
                                "report grants", "fixed validation", "fixed pandas", "array hashing"},
                               rows);
  std::cout << table;
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), static_cast<long>(kd::version_count) + 1);
}

// The documents are tagged by exactly the rows, every row is built, and the creation constants
// are the first rows with their flags.
TEST(KdMediaVersionTable, TheDocumentsAndTheBuildFollowTheRows) {
  EXPECT_EQ(kd::KdMediaCompute::first_version, kd::version_table[0].version);
  EXPECT_EQ(kd::KdMediaCompute::latest_version, kd::version_table[kd::version_count - 1].version);
  EXPECT_EQ(kd::CreateKdMedia::latest_version, kd::latest_compute_version);
  EXPECT_EQ(kd::KdMediaBuiltVersions::list.size(), kd::version_count);
  EXPECT_EQ(kd::KdMediaCreateBuiltVersions::list.size(), kd::version_count);
  EXPECT_EQ(kd::first_drop_invalid_rows_version, 2);
  EXPECT_EQ(kd::first_fixed_validation_version, 3);
  EXPECT_EQ(kd::first_fixed_pandas_validation_version, 5);
  for (int version = kd::first_compute_version; version <= kd::latest_compute_version; ++version) {
    EXPECT_EQ(kd::creation_array_defaults_hashing(version), version == 4 || version == 7) << version;
  }
}

// v1 keeps v0's scripts but for the four user list downloads; v7 keeps the second generation's
// but for the programs that opened the Spark session over their input files.
TEST(KdMediaVersionTable, AVersionsOwnScriptsComeBeforeTheOnesItKeeps) {
  const kd::KdMediaRoomVersion& v0 = kd::version_row(0);
  const kd::KdMediaRoomVersion& v1 = kd::version_row(1);
  for (const std::string script :
       {"get_audience_user_list_for_publisher", "get_audience_user_list_for_publisher_lal",
        "get_audience_user_list_for_advertiser", "get_audience_user_list_for_advertiser_lal"}) {
    EXPECT_EQ(tessel::media::script_path_in_folders(v1.script_folders, script), "kd_media/v1/" + script + ".py");
  }
  for (const std::string script : {"create_audience_user_list", "ingest_matching", "compute_insights",
                                   "get_audiences_for_publisher", "estimate_audience_size_for_publisher"}) {
    EXPECT_EQ(tessel::media::script_path_in_folders(v1.script_folders, script),
              tessel::media::script_path_in_folders(v0.script_folders, script));
  }
  const kd::KdMediaRoomVersion& v6 = kd::version_row(6);
  const kd::KdMediaRoomVersion& v7 = kd::version_row(7);
  EXPECT_EQ(tessel::media::script_path_in_folders(v7.script_folders, "compute_insights"),
            "kd_media/v7/compute_insights.py");
  for (const std::string script : {"compute_overlap_statistics", "get_audiences_for_advertiser",
                                   "estimate_audience_size_for_publisher", "retrieve_model_quality_report"}) {
    EXPECT_EQ(tessel::media::script_path_in_folders(v7.script_folders, script),
              tessel::media::script_path_in_folders(v6.script_folders, script));
  }
}

}  // namespace
