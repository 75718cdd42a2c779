/*
 * Prints the data lab version table as text and checks it against the types built around it. Rows
 * pass through `cells`, which turns a row into strings, and then through the shared table printer;
 * a question mark in the result marks a value without a name here. The second test walks
 * neighbouring rows and compares the table's bounds and size with the documents and the built
 * versions.
 */
#include "tessel/data_lab/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "../versioned/table_text.hpp"
#include "tessel/data_lab/documents/compute.hpp"
#include "tessel/data_lab/documents/creation_input.hpp"
#include "tessel/util/words.hpp"

namespace {

namespace data_lab = tessel::data_lab;

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new one. Such a value falls through to "?", which the print test refuses.
std::string text(data_lab::EnvironmentReport report) {
  switch (report) {
    case data_lab::EnvironmentReport::none:
      return "none";
    case data_lab::EnvironmentReport::per_table:
      return "per table";
    case data_lab::EnvironmentReport::shared:
      return "shared";
  }
  return "?";
}

// These pairs are the names the printed table can show, so a switch newly used by a row needs its
// pair here too.
std::string switch_names(data_lab::Switches switches) {
  using enum data_lab::Switch;
  return tessel::test::switch_names(switches, {{OptionalSegments, "OptionalSegments"},
                                               {MdcrNodeNames, "MdcrNodeNames"},
                                               {DropInvalidRows, "DropInvalidRows"},
                                               {ForceSparkValidationOption, "ForceSparkValidationOption"},
                                               {RequiresMultipleMatchingId, "RequiresMultipleMatchingId"},
                                               {NullableEmbeddingsScope, "NullableEmbeddingsScope"}});
}

// The order of the cells must match the headings passed to `table_text` in the print test, since
// the two lists are tied by position alone. Creation features are counted as spaces plus one: "A B
// C" has two spaces and gives 3, which relies on single spaces between names and a list that is
// not empty.
tessel::test::TableRow cells(const data_lab::Version& row) {
  return {"v" + std::to_string(row.version),
          row.room == data_lab::Room::inline_statistics ? "inline" : "package",
          std::to_string(row.validation_generator),
          row.users_uniqueness == data_lab::UsersUniqueness::per_column ? "column" : "pair",
          text(row.environment_report),
          std::string(row.statistics_script),
          std::string(row.package_edition),
          std::string(row.api_package_edition),
          std::to_string(std::count(row.creation_features.begin(), row.creation_features.end(), ' ') + 1),
          switch_names(row.switches)};
}

TEST(DataLabVersionTable, PrintsOneRowPerVersion) {
  std::vector<tessel::test::TableRow> rows;
  for (const data_lab::Version& row : data_lab::version_table) rows.push_back(cells(row));
  const std::string table =
      tessel::test::table_text({"version", "room", "generator", "unique", "env report", "statistics script", "package",
                                "api package", "features", "switches"},
                               rows);
  // The table goes to the test's output on success as well, so a change to a row can be read
  // there.
  std::cout << table;
  EXPECT_EQ(table.find('?'), std::string::npos) << "a row's switch or report is not named";
  // One line for the headings and one per version, each ended by a newline.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), static_cast<long>(data_lab::version_table.size()) + 1);
}

// Each version's creation features extend the ones before (a fix once listed stays listed),
// and the compute and creation documents are tagged by exactly the rows.
TEST(DataLabVersionTable, CreationFeaturesGrowAndTheDocumentsTagTheRows) {
  // Starts at the second version because each is compared with its predecessor; by steps, a
  // feature of the first version must then reach the latest.
  for (int version = data_lab::first_compute_version + 1; version <= data_lab::latest_compute_version; ++version) {
    const std::string_view before = data_lab::version_row(version - 1).creation_features;
    std::string_view now = data_lab::version_row(version).creation_features;
    for (const std::string_view name : tessel::util::words(before)) {
      EXPECT_NE(now.find(name), std::string_view::npos) << "v" << version << " drops " << name;
    }
  }
  EXPECT_EQ(data_lab::Compute::first_version, data_lab::version_table.first());
  EXPECT_EQ(data_lab::Compute::latest_version, data_lab::latest_compute_version);
  EXPECT_EQ(data_lab::CreateCompute::latest_version, data_lab::latest_compute_version);
  // Compares counts, so a build that compiles fewer versions than the table has rows fails here.
  EXPECT_EQ(data_lab::BuiltVersions::list.size(), data_lab::version_table.size());
}

}  // namespace
