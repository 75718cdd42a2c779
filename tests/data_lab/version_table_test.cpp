#include "tessel/data_lab/compiler/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "../versioned/table_text.hpp"
#include "tessel/data_lab/compiler/compute.hpp"
#include "tessel/data_lab/compiler/creation_input.hpp"
#include "tessel/util/words.hpp"

namespace {

namespace data_lab = tessel::data_lab;

std::string text(bool value) { return value ? "yes" : "no"; }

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

tessel::test::TableRow cells(const data_lab::DataLabVersion& row) {
  return {"v" + std::to_string(row.version),
          row.room == data_lab::DataLabRoom::inline_statistics ? "inline" : "package",
          std::to_string(row.validation_generator),
          row.users_uniqueness == data_lab::UsersUniqueness::per_column ? "column" : "pair",
          text(row.segments_optional),
          text(row.mdcr_node_names),
          text(row.reads_drop_invalid_rows),
          text(row.force_spark_validation_option),
          text(row.requires_multiple_matching_id),
          text(row.environment_report),
          text(row.embeddings_scope_nullable),
          std::string(row.statistics_script),
          std::string(row.package_edition),
          std::string(row.api_package_edition),
          std::to_string(std::count(row.creation_features.begin(), row.creation_features.end(), ' ') + 1)};
}

TEST(DataLabVersionTable, PrintsOneRowPerVersion) {
  std::vector<tessel::test::TableRow> rows;
  for (const data_lab::DataLabVersion& row : data_lab::version_table) rows.push_back(cells(row));
  const std::string table = tessel::test::table_text(
      {"version", "room", "generator", "unique", "segments opt", "mdcr", "drop rows", "force spark", "multi id",
       "env report", "scope null", "statistics script", "package", "api package", "features"},
      rows);
  std::cout << table;
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), static_cast<long>(data_lab::version_count) + 1);
}

// Each version's creation features extend the ones before (a fix once listed stays listed),
// and the compute and creation documents are tagged by exactly the rows.
TEST(DataLabVersionTable, CreationFeaturesGrowAndTheDocumentsTagTheRows) {
  for (std::size_t i = 1; i < data_lab::version_count; ++i) {
    const std::string_view before = data_lab::version_table[i - 1].creation_features;
    std::string_view now = data_lab::version_table[i].creation_features;
    for (const std::string_view name : tessel::util::words(before)) {
      EXPECT_NE(now.find(name), std::string_view::npos)
          << "v" << data_lab::version_table[i].version << " drops " << name;
    }
  }
  EXPECT_EQ(data_lab::DataLabCompute::first_version, data_lab::version_table[0].version);
  EXPECT_EQ(data_lab::DataLabCompute::latest_version, data_lab::latest_compute_version);
  EXPECT_EQ(data_lab::CreateDataLabCompute::latest_version, data_lab::latest_compute_version);
  EXPECT_EQ(data_lab::BuiltVersions::list.size(), data_lab::version_count);
}

}  // namespace
