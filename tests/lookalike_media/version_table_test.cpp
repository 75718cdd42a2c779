// The lookalike media version table, printed one line per version so that neighbouring rows can
// be compared, and the documents and the build that follow its rows.
#include "tessel/lookalike_media/shared/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "../versioned/table_text.hpp"
#include "tessel/lookalike_media/shared/compute.hpp"
#include "tessel/lookalike_media/shared/creation_input.hpp"
#include "tessel/lookalike_media/shared/dcr.hpp"

namespace {

namespace lm = tessel::lookalike_media;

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

std::string switch_names(lm::RoomSwitches switches) {
  return tessel::test::switch_names(
      switches, {{lm::RoomSwitch::SeparateAudiencesIngestion, "SeparateAudiencesIngestion"},
                 {lm::RoomSwitch::UniqueAudienceRows, "UniqueAudienceRows"},
                 {lm::RoomSwitch::AudienceSizesForEveryRole, "AudienceSizesForEveryRole"},
                 {lm::RoomSwitch::AgenciesEditActivatedAudiences, "AgenciesEditActivatedAudiences"}});
}

std::string switch_names(lm::ComputeSwitches switches) {
  return tessel::test::switch_names(
      switches, {{lm::ComputeSwitch::DebugAndModelEvaluation, "DebugAndModelEvaluation"},
                 {lm::ComputeSwitch::RateLimitedActivatedAudiences, "RateLimitedActivatedAudiences"},
                 {lm::ComputeSwitch::NoisyOutputs, "NoisyOutputs"}});
}

TEST(LookalikeMediaVersionTable, PrintsOneRowPerRoomAndComputeVersion) {
  std::vector<tessel::test::TableRow> rooms;
  for (const lm::LookalikeMediaRoomVersion& row : lm::room_table) {
    rooms.push_back({"room v" + std::to_string(row.version), std::string(row.package_edition),
                     std::string(row.archive_mount), std::string(row.scripts_folder), switch_names(row.switches)});
  }
  std::vector<tessel::test::TableRow> computes;
  for (const lm::LookalikeMediaComputeRow& row : lm::compute_table) {
    computes.push_back({"compute v" + std::to_string(row.version), "room v" + std::to_string(row.room),
                        row.graph_kind == lm::LookalikeMediaComputeGraph::compute_graph ? "compute" : "room",
                        text(row.graph.package_edition), scripts_name(row.graph.script_folders),
                        switch_names(row.switches)});
  }
  const std::string table =
      tessel::test::table_text({"version", "package", "archive mount", "scripts", "switches"}, rooms) +
      tessel::test::table_text({"version", "room", "graph", "package", "scripts", "switches"}, computes);
  std::cout << table;
  EXPECT_EQ(table.find('?'), std::string::npos) << "a row's scripts or switches are not named";
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'),
            static_cast<long>(lm::room_table.size() + lm::compute_table.size()) + 2);
}

// The documents are tagged by exactly the rows, every row is built, and the compute graph's
// publishing limit is its row's switch.
TEST(LookalikeMediaVersionTable, TheDocumentsAndTheBuildFollowTheRows) {
  EXPECT_EQ(std::variant_size_v<lm::LookalikeMediaDcr::variant>, lm::room_table.size() + 1);
  EXPECT_EQ(lm::LookalikeMediaDcrCompute::first_version, lm::compute_table.first());
  EXPECT_EQ(lm::LookalikeMediaDcrCompute::latest_version, lm::compute_table.latest());
  EXPECT_EQ(lm::CreateLookalikeMediaDcrCompute::latest_version, lm::latest_compute_version);
  EXPECT_EQ(lm::LookalikeMediaBuiltRoomVersions::list.size(), lm::room_table.size());
  EXPECT_EQ(lm::LookalikeMediaBuiltComputeVersions::list.size(), lm::compute_table.size());
  for (const lm::LookalikeMediaComputeRow& row : lm::compute_table) {
    EXPECT_EQ(row.graph.rate_limited_activated_audiences,
              row.switches.has(lm::ComputeSwitch::RateLimitedActivatedAudiences))
        << row.version;
    EXPECT_EQ(row.switches, lm::compute_document_versions.row(row.version).switches) << row.version;
  }
}

}  // namespace
