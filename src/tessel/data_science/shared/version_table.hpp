#pragma once

#include <cstddef>
#include <string_view>

#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of data science (versions.def) as one constexpr array, and what is read
// from it: the first and latest version, each version's row and its node family.
namespace tessel::data_science {

// The version of the validation generator (validation/generators.hpp) that a room's table
// leaves get.
using ValidationGenerator = int;

// The enclave whose worker protocol a table's validation driver nodes (the static ones) run
// with: the Python specification's, the static content one not looked up, or the static
// content specification's own, which must then exist.
enum class ValidationDriverProtocol { python_specification, static_content_specification };

// Whether a dataset sink's zip input that lists exactly one file stores it under the input's
// dataset name or leaves the file unnamed.
enum class SingleZipFileName { Unnamed, DatasetName };

// Where a table leaf's data owner gets the validation permissions: after all roles, or right
// after that data owner role.
enum class ValidationPermissionPlace { AfterAllRoles, AfterEachOwnerRole };

// What one document version is.
struct VersionRow {
  int version;
  int node_family;         // the nodes of its configuration and commits: Node<node_family>
  int configuration_keys;  // the configuration keys of version 4, 5, 6 or 8 (configuration.hpp)
  ValidationGenerator validation_generator;
  ValidationDriverProtocol validation_driver_protocol;
  bool refuse_dropping_invalid_rows;  // a table leaf refuses `dropInvalidRows: true`
  bool s3_sink_selects_all_files;     // an S3 sink's upload entry selects all files, zipped; else none
  SingleZipFileName dataset_sink_single_file;
  ValidationPermissionPlace validation_permission_place;
  std::string_view snowflake_import_refusal;  // empty where Snowflake imports compile
};

inline constexpr VersionRow version_table[] = {
#define DATA_SCIENCE_VERSION(version, family, keys, generator, protocol, refuse_dropping, s3_all_files, single_file, \
                             permission_place, snowflake_refusal)                                                    \
  {version,                                                                                                          \
   family,                                                                                                           \
   keys,                                                                                                             \
   generator,                                                                                                        \
   ValidationDriverProtocol::protocol,                                                                               \
   refuse_dropping,                                                                                                  \
   s3_all_files,                                                                                                     \
   SingleZipFileName::single_file,                                                                                   \
   ValidationPermissionPlace::permission_place,                                                                      \
   snowflake_refusal},
#include "tessel/data_science/versions.def"
#undef DATA_SCIENCE_VERSION
};

inline constexpr std::size_t version_count = std::size(version_table);
inline constexpr int first_version = version_table[0].version;
inline constexpr int latest_version = version_table[version_count - 1].version;

static_assert(versioned::consecutive_versions(version_table), "versions.def lists every version once, in order");

// The row of `version` (first_version to latest_version).
constexpr const VersionRow& version_row(int version) { return versioned::row_of(version_table, version); }

// The node family of document version `version`.
constexpr int node_family(int version) { return version_row(version).node_family; }

// The versions whose compiler this build links: every row (each has its compile units). The
// dispatchers refuse the others with "not available in this build".
using BuiltVersions = versioned::BuiltRange<first_version, latest_version>;

}  // namespace tessel::data_science
