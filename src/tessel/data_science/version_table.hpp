#pragma once

#include <algorithm>

#include "tessel/data_science/version_row.hpp"
#include "tessel/data_science/version_shapes.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of data science (versions.def) as one constexpr array, every column of
// every row: what lists or prints every version reads it (the printed table, the tests). A
// version's unit reads its own row (own_row, version_row.hpp), the documents the columns that
// shape them (version_shapes.hpp).
namespace tessel::data_science {

inline constexpr auto version_table = versioned::table_of<VersionRow>({
#define DATA_SCIENCE_VERSION(...) TESSEL_DATA_SCIENCE_ROW(__VA_ARGS__),
#include "tessel/data_science/versions.def"
});

// The columns that the build copies to version_shapes.def are those of the table.
static_assert(std::ranges::equal(version_table, version_shapes,
                                 [](const VersionRow& row, const VersionShape& shape) {
                                   return row.version == shape.version && row.node_family == shape.node_family &&
                                          row.configuration_keys == shape.configuration_keys;
                                 }),
              "version_shapes.def has the versions, node families and configuration keys of versions.def");

// The row of `version` (first_version to latest_version).
constexpr const VersionRow& version_row(int version) { return version_table.row(version); }

}  // namespace tessel::data_science
