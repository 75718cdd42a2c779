/*
 * Prints the version table and checks that the rest of the program agrees with it. Rows are turned
 * into text cells and laid out as one table, which also reveals switches that lack a name. The
 * other tests compare the table's range, length and switches with the document and build lists,
 * and resolve script names through the folder lists of neighbouring versions. Adding a version
 * means extending those lists together with the table.
 */
#include "tessel/kd_media/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "../versioned/table_text.hpp"
#include "tessel/kd_media/documents/compute.hpp"
#include "tessel/kd_media/documents/creation_input.hpp"
#include "tessel/kd_media/engine/create.hpp"
#include "tessel/media/room_graph.hpp"

namespace {

namespace kd = tessel::kd_media;

std::string folders(const kd::RoomVersion& row) {
  std::string names;
  // Folders are joined with commas in the row's own order, which matters because a version's own
  // folder has to be found before the ones it inherits.
  for (std::string_view folder : row.script_folders) names += (names.empty() ? "" : ",") + std::string(folder);
  return names;
}

// Each switch by the name the rows give it; "?" for a switch without one.
std::string switch_names(kd::Switches switches) { return tessel::test::switch_names(switches, kd::switch_names); }

// The six cells must stay in the order of the header passed to table_text in the printing test.
tessel::test::TableRow cells(const kd::RoomVersion& row) {
  return {"v" + std::to_string(row.version),      row.generation == kd::RoomGeneration::first ? "first" : "second",
          std::string(row.package_edition),       folders(row),
          std::to_string(row.validation_version), switch_names(row.switches)};
}

TEST(KdMediaVersionTable, PrintsOneRowPerVersion) {
  std::vector<tessel::test::TableRow> rows;
  for (const kd::RoomVersion& row : kd::version_table) rows.push_back(cells(row));
  const std::string table =
      tessel::test::table_text({"version", "generation", "package", "scripts", "validation", "switches"}, rows);
  std::cout << table;
  // An unnamed switch shows up as "?", so one search over the whole text covers every row. The
  // newline count below expects one line per version plus one for the header.
  EXPECT_EQ(table.find('?'), std::string::npos) << "a row's switch is not named";
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), static_cast<long>(kd::version_table.size()) + 1);
}

// The documents are tagged by exactly the rows, every row is built, and both tables read the
// same switches.
TEST(KdMediaVersionTable, TheDocumentsAndTheBuildFollowTheRows) {
  // Equal ends and equal lengths together catch a version added to the table but not to the
  // documents or to either build list.
  EXPECT_EQ(kd::KdMediaCompute::first_version, kd::version_table.first());
  EXPECT_EQ(kd::KdMediaCompute::latest_version, kd::version_table.latest());
  EXPECT_EQ(kd::CreateKdMedia::latest_version, kd::latest_compute_version);
  EXPECT_EQ(kd::BuiltVersions::list.size(), kd::version_table.size());
  EXPECT_EQ(kd::CreateBuiltVersions::list.size(), kd::version_table.size());
  for (const kd::RoomVersion& row : kd::version_table) {
    // The switches are held in two tables, so each row is compared with the document row of the
    // same version; the version number is printed on a mismatch.
    EXPECT_EQ(row.switches, kd::document_versions.row(row.version).switches) << row.version;
  }
}

// v1 keeps v0's scripts but for the four user list downloads; v7 keeps the second generation's
// but for the programs that opened the Spark session over their input files.
TEST(KdMediaVersionTable, AVersionsOwnScriptsComeBeforeTheOnesItKeeps) {
  const kd::RoomVersion& v0 = kd::version_row(0);
  const kd::RoomVersion& v1 = kd::version_row(1);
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
  const kd::RoomVersion& v6 = kd::version_row(6);
  const kd::RoomVersion& v7 = kd::version_row(7);
  // compute_insights comes from v7's own folder, while the four scripts below must resolve exactly
  // as they do for v6, which shows that v7 falls back to the inherited folders for what it does
  // not replace.
  EXPECT_EQ(tessel::media::script_path_in_folders(v7.script_folders, "compute_insights"),
            "kd_media/v7/compute_insights.py");
  for (const std::string script : {"compute_overlap_statistics", "get_audiences_for_advertiser",
                                   "estimate_audience_size_for_publisher", "retrieve_model_quality_report"}) {
    EXPECT_EQ(tessel::media::script_path_in_folders(v7.script_folders, script),
              tessel::media::script_path_in_folders(v6.script_folders, script));
  }
}

}  // namespace
