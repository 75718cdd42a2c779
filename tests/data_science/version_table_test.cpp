#include "tessel/data_science/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "../support/tree_paths.hpp"
#include "../versioned/table_text.hpp"
#include "tessel/data_science/documents.hpp"
#include "tessel/json/json.hpp"

namespace {

namespace ds = tessel::data_science;

// The switches by the names of the library's own list.
std::string switch_names(ds::Switches switches) {
  std::vector<std::pair<ds::Switch, const char*>> names;
  for (std::size_t i = 0; i < std::size(ds::switch_names); ++i) {
    names.emplace_back(static_cast<ds::Switch>(i), ds::switch_names[i].data());
  }
  return tessel::test::switch_names(switches, names);
}

tessel::test::TableRow cells(const ds::VersionRow& row) {
  return {"v" + std::to_string(row.version),
          std::to_string(row.node_family),
          std::to_string(row.configuration_keys),
          std::to_string(row.validation_generator),
          row.validation_driver_protocol == ds::ValidationDriverProtocol::python_specification ? "python" : "static",
          row.dataset_sink_single_file == ds::SingleZipFileName::Unnamed ? "unnamed" : "dataset name",
          row.validation_permission_place == ds::ValidationPermissionPlace::AfterAllRoles ? "after all roles"
                                                                                          : "after owner role",
          std::string(row.snowflake_import_refusal),
          switch_names(row.switches)};
}

TEST(DataScienceVersionTable, PrintsOneRowPerVersion) {
  std::vector<tessel::test::TableRow> rows;
  for (const ds::VersionRow& row : ds::version_table) rows.push_back(cells(row));
  const std::string table =
      tessel::test::table_text({"version", "nodes", "keys", "generator", "driver", "sink single file",
                                "validation permissions", "snowflake refusal", "switches"},
                               rows);
  std::cout << table;
  EXPECT_EQ(table.find('?'), std::string::npos) << "a row's switch is not named";
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), static_cast<long>(ds::version_table.size()) + 1);
}

// The documents' tags are the table's versions: one past the latest is refused with the list of them all.
TEST(DataScienceVersionTable, TheDocumentsTagExactlyTheRows) {
  EXPECT_EQ(ds::DataScienceDataRoom::first_version, ds::version_table.first());
  EXPECT_EQ(ds::DataScienceDataRoom::latest_version, ds::latest_version);
  EXPECT_EQ(ds::BuiltVersions::list.size(), ds::version_table.size());
  std::string expected = "unknown variant `v" + std::to_string(ds::latest_version + 1) + "`, expected one of ";
  for (const ds::VersionRow& row : ds::version_table) {
    expected += (row.version == ds::first_version ? "`v" : ", `v") + std::to_string(row.version) + "`";
  }
  try {
    ds::deserialize_data_room("{\"v" + std::to_string(ds::latest_version + 1) + "\":{}}");
    FAIL();
  } catch (const tessel::json::ReadError& error) {
    EXPECT_EQ(error.reason(), expected);
  }
}

// The lines of `path` that write a row, each with its runs of white space as one space and none
// after the parenthesis, so that an aligned row and a compact copy of it compare equal.
std::vector<std::string> row_lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("DATA_SCIENCE_VERSION(")) continue;
    std::string compact;
    for (const char c : line) {
      const bool space = c == ' ' || c == '\t';
      if (space && (compact.back() == ' ' || compact.back() == '(')) continue;
      compact += space ? ' ' : c;
    }
    rows.push_back(compact);
  }
  return rows;
}

// A row that a page quotes is a row of versions.def: a page keeps no copy that the table has left.
TEST(DataScienceVersionTable, ThePagesQuoteRowsOfTheTable) {
  const std::filesystem::path source = tessel::test::source_dir();
  const std::vector<std::string> table = row_lines(source / "src/tessel/data_science/versions.def");
  ASSERT_EQ(table.size(), ds::version_table.size());
  const std::set<std::string> rows(table.begin(), table.end());
  std::size_t quoted = 0;
  for (const auto& page : std::filesystem::directory_iterator(source / "docs")) {
    for (const std::string& line : row_lines(page.path())) {
      ++quoted;
      EXPECT_TRUE(rows.contains(line)) << page.path().filename() << " quotes a row that versions.def lacks:\n" << line;
    }
  }
  EXPECT_GT(quoted, 0U) << "no page quotes a row: the check reads the wrong lines";
}

}  // namespace
