#pragma once

#include <string_view>

#include "tessel/versioned/version_table.hpp"

// What a row of the data science version table (versions.def) is, without the rows: the units
// that read one version's row, or none, include this rather than the table (version_table.hpp).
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

  bool operator==(const VersionRow&) const = default;
};

// The VersionRow of the columns of a row of versions.def, as the table and each version's own
// unit read it.
#define TESSEL_DATA_SCIENCE_ROW(version, family, keys, generator, protocol, single_file, permission_place, \
                                snowflake_refusal, switches)                                               \
  ::tessel::data_science::VersionRow {                                                                     \
    version, family, keys, generator, ::tessel::data_science::ValidationDriverProtocol::protocol,          \
        ::tessel::data_science::SingleZipFileName::single_file,                                            \
        ::tessel::data_science::ValidationPermissionPlace::permission_place, snowflake_refusal, switches   \
  }

// The row of version V: defined in V's own unit only (per_version/version.cpp.in), from the row
// the build gives it, and declared in V's own header (version_shapes/vV.hpp, version_shape.hpp),
// so that the engine reads a version's row without the whole table.
template <int V>
const VersionRow& own_row();

}  // namespace tessel::data_science
