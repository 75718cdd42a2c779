// The lookalike media version table, printed one line per version so that neighbouring rows can
// be compared, and the documents and the build that follow its rows.
#include "tessel/lookalike_media/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "../versioned/table_text.hpp"
#include "tessel/lookalike_media/dcr.hpp"
#include "tessel/lookalike_media/documents/compute.hpp"
#include "tessel/lookalike_media/documents/creation_input.hpp"

namespace {

namespace lm = tessel::lookalike_media;

// Gives an empty value a visible mark, so that a compute row without a package edition of its own
// still shows a filled cell.
std::string text(std::string_view value) { return value.empty() ? "-" : std::string(value); }

// The script set of each compute row, as versions.def names it.
constexpr std::string_view scripts_names[] = {
#define LOOKALIKE_MEDIA_ROOM(...)
#define LOOKALIKE_MEDIA_COMPUTE(version, room, graph, edition, scripts, switches) #scripts,
#include "tessel/lookalike_media/versions.def"
};

// This overload and the next differ only in the name table they pass on. The type of a row's
// switches picks the right one, so room switches cannot be printed with compute names.
std::string switch_names(lm::RoomSwitches switches) {
  return tessel::test::switch_names(switches, lm::room_switch_names);
}

std::string switch_names(lm::ComputeSwitches switches) {
  return tessel::test::switch_names(switches, lm::compute_switch_names);
}

TEST(LookalikeMediaVersionTable, PrintsOneRowPerRoomAndComputeVersion) {
  std::vector<tessel::test::TableRow> rooms;
  for (const lm::RoomVersion& row : lm::room_table) {
    // The cells must follow the order of the headings given to `table_text` below, five for a room
    // and six for a compute version.
    rooms.push_back({"room v" + std::to_string(row.version), std::string(row.package_edition),
                     std::string(row.archive_mount), std::string(row.scripts_folder), switch_names(row.switches)});
  }
  std::vector<tessel::test::TableRow> computes;
  for (const lm::ComputeRow& row : lm::compute_table) {
    // The script names sit in an array counted from zero, in the order of versions.def, so the
    // version is turned into an index by subtracting the first version: the first row reads entry
    // 0, the next entry 1. This holds only while the compute versions are listed in rising order
    // without gaps.
    computes.push_back(
        {"compute v" + std::to_string(row.version), "room v" + std::to_string(row.room),
         row.graph_kind == lm::ComputeGraph::compute_graph ? "compute" : "room", text(row.graph.package_edition),
         std::string(scripts_names[row.version - lm::compute_table.first()]), switch_names(row.switches)});
  }
  const std::string table =
      tessel::test::table_text({"version", "package", "archive mount", "scripts", "switches"}, rooms) +
      tessel::test::table_text({"version", "room", "graph", "package", "scripts", "switches"}, computes);
  std::cout << table;
  // The question mark stands for a switch without a name, and the search covers the whole text, so
  // no other cell may contain one either.
  EXPECT_EQ(table.find('?'), std::string::npos) << "a row has a switch that switches.def does not name";
  // Each row ends in one newline, and the 2 accounts for the heading lines of the two tables. A
  // table of three rows thus gives four newlines.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'),
            static_cast<long>(lm::room_table.size() + lm::compute_table.size()) + 2);
}

// The documents are tagged by exactly the rows, every row is built, and the compute graph's
// publishing limit is its row's switch.
TEST(LookalikeMediaVersionTable, TheDocumentsAndTheBuildFollowTheRows) {
  // The document variant has one alternative more than there are rooms. A row added without its
  // document alternative, or the reverse, fails here.
  EXPECT_EQ(std::variant_size_v<lm::LookalikeMediaDcr::variant>, lm::room_table.size() + 1);
  EXPECT_EQ(lm::LookalikeMediaDcrCompute::first_version, lm::compute_table.first());
  EXPECT_EQ(lm::LookalikeMediaDcrCompute::latest_version, lm::compute_table.latest());
  // The creation input must end at the same version as the table, or a new compute version could
  // be read but not created.
  EXPECT_EQ(lm::CreateLookalikeMediaDcrCompute::latest_version, lm::latest_compute_version);
  EXPECT_EQ(lm::BuiltRoomVersions::list.size(), lm::room_table.size());
  EXPECT_EQ(lm::BuiltComputeVersions::list.size(), lm::compute_table.size());
  for (const lm::ComputeRow& row : lm::compute_table) {
    // The limit is recorded twice, in the graph's settings and as a switch of the row. Comparing
    // the two values catches a row where only one of them was changed.
    EXPECT_EQ(row.graph.rate_limited_activated_audiences,
              row.switches.has(lm::ComputeSwitch::RateLimitedActivatedAudiences))
        << row.version;
    // Looks the row up by its version number and compares it with the row the loop stands on, so a
    // lookup that is off by one shows up wherever neighbouring rows have different switches.
    EXPECT_EQ(row.switches, lm::compute_document_versions.row(row.version).switches) << row.version;
  }
}

}  // namespace
