// The lookalike media version table, printed one line per version so that neighbouring rows can
// be compared, and the documents and the build that follow its rows.
#include "tessel/lookalike_media/compiler/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "../versioned/table_text.hpp"
#include "tessel/lookalike_media/compiler/compute.hpp"
#include "tessel/lookalike_media/compiler/creation_input.hpp"
#include "tessel/lookalike_media/compiler/dcr.hpp"

namespace {

namespace lm = tessel::lookalike_media;

std::string text(bool value) { return value ? "yes" : "no"; }

std::string text(std::string_view value) { return value.empty() ? "-" : std::string(value); }

std::string scripts_name(std::span<const std::string_view> folders) {
  const std::pair<std::span<const std::string_view>, const char*> sets[] = {
      {lm::lookalike_media_compute_none_script_folders, "-"},
      {lm::lookalike_media_compute_v1_script_folders, "v1"},
      {lm::lookalike_media_compute_v3_script_folders, "v3"}};
  for (const auto& [set, name] : sets) {
    if (set.data() == folders.data() && set.size() == folders.size()) return name;
  }
  return "?";
}

TEST(LookalikeMediaVersionTable, PrintsOneRowPerRoomAndComputeVersion) {
  std::vector<tessel::test::TableRow> rooms;
  for (const lm::LookalikeMediaRoomVersion& row : lm::room_table) {
    rooms.push_back({"room v" + std::to_string(row.version), std::string(row.package_edition),
                     std::string(row.archive_mount), std::string(row.scripts_folder),
                     std::string(row.audience_sizes_runners), std::string(row.activated_audiences_editors),
                     text(row.separate_audiences_ingestion), text(row.unique_audience_rows)});
  }
  std::vector<tessel::test::TableRow> computes;
  for (const lm::LookalikeMediaComputeRow& row : lm::compute_table) {
    computes.push_back({"compute v" + std::to_string(row.version),
                        row.room_graph == lm::compute_graph ? "compute" : "room v" + std::to_string(row.room_graph),
                        text(row.graph.package_edition), scripts_name(row.graph.script_folders),
                        text(row.debug_and_model_evaluation), text(row.graph.rate_limited_activated_audiences),
                        text(row.noisy_outputs)});
  }
  const std::string table = tessel::test::table_text({"version", "package", "archive mount", "scripts", "sizes runners",
                                                      "activated editors", "ingested apart", "unique rows"},
                                                     rooms) +
                            tessel::test::table_text({"version", "graph", "package", "scripts", "debug and evaluation",
                                                      "limited activated", "noisy outputs"},
                                                     computes);
  std::cout << table;
  EXPECT_EQ(table.find('?'), std::string::npos) << "a row's scripts are not a named set";
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'),
            static_cast<long>(std::size(lm::room_table) + std::size(lm::compute_table)) + 2);
}

// The documents are tagged by exactly the rows, every row is built, and the debug mode, the
// model evaluation and the noisy outputs start where the rows say.
TEST(LookalikeMediaVersionTable, TheDocumentsAndTheBuildFollowTheRows) {
  EXPECT_EQ(std::variant_size_v<lm::LookalikeMediaDcr::variant>, std::size(lm::room_table) + 1);
  EXPECT_EQ(lm::LookalikeMediaDcrCompute::first_version, lm::compute_table[0].version);
  EXPECT_EQ(lm::LookalikeMediaDcrCompute::latest_version, std::end(lm::compute_table)[-1].version);
  EXPECT_EQ(lm::CreateLookalikeMediaDcrCompute::latest_version, lm::latest_compute_version);
  EXPECT_EQ(lm::LookalikeMediaBuiltRoomVersions::list.size(), std::size(lm::room_table));
  EXPECT_EQ(lm::LookalikeMediaBuiltComputeVersions::list.size(), std::size(lm::compute_table));
  EXPECT_EQ(lm::first_model_evaluation_version, 1);
  EXPECT_EQ(lm::first_noisy_outputs_version, 3);
}

}  // namespace
