#pragma once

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

// What a version has, the last column of versions.def: the one list of the switches, which
// makes the enumeration and the names that the printed version table shows.
//   RefuseDroppingInvalidRows: a table leaf refuses `dropInvalidRows: true`.
//   S3SinkSelectsAllFiles: an S3 sink's upload entry selects all files, zipped; else none.
#define TESSEL_DATA_SCIENCE_SWITCHES(SWITCH) \
  SWITCH(RefuseDroppingInvalidRows)          \
  SWITCH(S3SinkSelectsAllFiles)

#define TESSEL_DATA_SCIENCE_SWITCH(name) name,
enum class Switch { TESSEL_DATA_SCIENCE_SWITCHES(TESSEL_DATA_SCIENCE_SWITCH) };
#undef TESSEL_DATA_SCIENCE_SWITCH

// The name of each switch, by its enumerator's value.
#define TESSEL_DATA_SCIENCE_SWITCH(name) #name,
inline constexpr std::string_view switch_names[] = {TESSEL_DATA_SCIENCE_SWITCHES(TESSEL_DATA_SCIENCE_SWITCH)};
#undef TESSEL_DATA_SCIENCE_SWITCH
#undef TESSEL_DATA_SCIENCE_SWITCHES

using Switches = versioned::Switches<Switch>;

// What one document version is.
struct VersionRow {
  int version;
  int node_family;         // the nodes of its configuration and commits: Node<node_family>
  int configuration_keys;  // the configuration keys of version 4, 5, 6 or 8 (configuration.hpp)
  ValidationGenerator validation_generator;
  ValidationDriverProtocol validation_driver_protocol;
  SingleZipFileName dataset_sink_single_file;
  ValidationPermissionPlace validation_permission_place;
  std::string_view snowflake_import_refusal;  // empty where Snowflake imports compile
  Switches switches;
};

inline constexpr auto version_table = versioned::table_of<VersionRow>({
#define DATA_SCIENCE_VERSION(version, family, keys, generator, protocol, single_file, permission_place, \
                             snowflake_refusal, switches)                                               \
  {version,                                                                                             \
   family,                                                                                              \
   keys,                                                                                                \
   generator,                                                                                           \
   ValidationDriverProtocol::protocol,                                                                  \
   SingleZipFileName::single_file,                                                                      \
   ValidationPermissionPlace::permission_place,                                                         \
   snowflake_refusal,                                                                                   \
   switches},
#include "tessel/data_science/versions.def"
});

inline constexpr int first_version = version_table.first();
inline constexpr int latest_version = version_table.latest();

// The row of `version` (first_version to latest_version).
constexpr const VersionRow& version_row(int version) { return version_table.row(version); }

// The node family of document version `version`.
constexpr int node_family(int version) { return version_row(version).node_family; }

// The versions whose compiler this build links: every row (each has its compile units). The
// dispatchers refuse the others with "not available in this build".
using BuiltVersions = versioned::BuiltRange<first_version, latest_version>;

}  // namespace tessel::data_science
