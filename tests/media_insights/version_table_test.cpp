/*
 * Prints the media insights version table and checks that what the code derives from a row agrees
 * with the row's switches and with the document types. The list of versions is included twice
 * under different macro bodies, which turns its script and grant arguments into text. A row finds
 * its two names by its version less the first version, so the list has to be consecutive and in
 * ascending order. The printed table is then checked for its number of lines and for switches
 * without a name.
 */
#include "tessel/media_insights/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>

#include "../versioned/table_text.hpp"
#include "tessel/media_insights/documents/compute.hpp"
#include "tessel/media_insights/documents/creation_input.hpp"

namespace {

namespace mi = tessel::media_insights;

// The script set and the grant table of each row, as versions.def names them.
constexpr std::string_view scripts_names[] = {
#define MEDIA_INSIGHTS_VERSION(version, edition, scripts, grants, generator, changes) #scripts,
#include "tessel/media_insights/versions.def"
};
// The macro gets a second body here without an #undef in between, so the included list has to
// undefine it at its end.
constexpr std::string_view grants_names[] = {
#define MEDIA_INSIGHTS_VERSION(version, edition, scripts, grants, generator, changes) #grants,
#include "tessel/media_insights/versions.def"
};

std::string switch_names(mi::Switches switches) { return tessel::test::switch_names(switches, mi::switch_names); }

// The cells must stand in the order of the headings given in PrintsOneRowPerVersion.
tessel::test::TableRow cells(const mi::RoomVersion& row) {
  return {"v" + std::to_string(row.version),
          std::string(row.package_edition),
          std::string(scripts_names[row.version - mi::version_table.first()]),
          std::string(grants_names[row.version - mi::version_table.first()]),
          std::to_string(row.audiences_validation_version),
          switch_names(row.switches)};
}

TEST(MediaInsightsVersionTable, PrintsOneRowPerVersion) {
  std::vector<tessel::test::TableRow> rows;
  for (const mi::RoomVersion& row : mi::version_table) rows.push_back(cells(row));
  const std::string table =
      tessel::test::table_text({"version", "package", "scripts", "grants", "generator", "switches"}, rows);
  std::cout << table;
  EXPECT_EQ(table.find('?'), std::string::npos) << "a row has a switch that switches.def does not name";
  // The heading takes one line beyond the rows. The cast is there because std::count gives a
  // signed number and size() an unsigned one.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), static_cast<long>(mi::version_table.size()) + 1);
}

// The rows' switches as the code reads them: the model-quality participant and the audiences
// generator's flags.
TEST(MediaInsightsVersionTable, SwitchesGiveTheRowsFacts) {
  for (const mi::RoomVersion& row : mi::version_table) {
    // Both sides are negative statements: the address is empty exactly when the switch is off.
    EXPECT_EQ(row.model_quality_email().empty(), !row.switches.has(mi::Switch::ModelQualityParticipant)) << row.version;
    EXPECT_EQ(row.audiences_validation_flags().write_parquet, row.switches.has(mi::Switch::ParquetAudiences))
        << row.version;
    // The documents look their switches up by version in a table of their own, which must not
    // drift from this one.
    EXPECT_EQ(row.switches, mi::document_versions.row(row.version).switches) << row.version;
  }
}

// The documents are tagged by exactly the rows, and every row is built.
TEST(MediaInsightsVersionTable, TheDocumentsAndTheBuildFollowTheRows) {
  EXPECT_EQ(mi::MediaInsightsCompute::first_version, mi::version_table.first());
  EXPECT_EQ(mi::MediaInsightsCompute::latest_version, mi::version_table.latest());
  EXPECT_EQ(mi::CreateMediaInsights::latest_version, mi::latest_compute_version);
  EXPECT_EQ(mi::BuiltVersions::list.size(), mi::version_table.size());
}

}  // namespace
