#include "tessel/data_science/version_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "../versioned/table_text.hpp"
#include "tessel/data_science/documents.hpp"
#include "tessel/json/json.hpp"

namespace {

namespace ds = tessel::data_science;

std::string switch_names(ds::Switches switches) {
  return tessel::test::switch_names(switches, {{ds::Switch::RefuseDroppingInvalidRows, "RefuseDroppingInvalidRows"},
                                               {ds::Switch::S3SinkSelectsAllFiles, "S3SinkSelectsAllFiles"}});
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

}  // namespace
