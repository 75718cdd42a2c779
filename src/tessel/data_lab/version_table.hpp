#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of data lab (versions.def) as one constexpr array: what each compute
// version's room is and what its creation writes.
namespace tessel::data_lab {

// The room a version compiles, each compiled in the file of its name in room/.
enum class Room {
  inline_statistics,   // the statistics as one pandas script over the validated tables
  package_statistics,  // the statistics of the package archive, on Spark over Parquet copies
};

// How the users table's rows must be unique.
enum class UsersUniqueness {
  per_column,  // each user id and each matching id at most once
  per_pair,    // each (user id, matching id) pair at most once
};

// The report node of a dataset's validation environment, on which the publisher is granted
// running and reading the result.
enum class EnvironmentReport {
  none,       // generators without an environment
  per_table,  // the dataset's own environment: name + "_validation_env_report"
  shared,     // the room's environment: "__validation_python_env_env_report"
};

// What a version has, the last column of versions.def.
enum class Switch {
  // Segments are a dataset only by `provides`, as demographics and embeddings are; else always.
  // The creation record has `hasSegments` exactly then. Stated by OPTIONAL_SEGMENTS_DATASET.
  OptionalSegments,
  MdcrNodeNames,  // "matching", "segments", ... instead of "dataset_users", ...; stated by MDCR_DATA_NODE_NAMES
  // "DROP_INVALID_ROWS" among the features drops invalid rows of every dataset but embeddings;
  // the creation record has `dropInvalidRows`, and requires the flag when it is true.
  DropInvalidRows,
  ForceSparkValidationOption,  // the creation record has `forceSparkValidation`
  RequiresMultipleMatchingId,  // the created lab requires "MULTIPLE_MATCHING_ID"
  NullableEmbeddingsScope,     // the embeddings' "scope" may be empty
};

using Switches = versioned::Switches<Switch>;

// The switches that a creation feature states: a version whose creation features list the
// feature has the switch, and its row names only the feature.
inline constexpr std::pair<std::string_view, Switch> feature_switches[] = {
    {"OPTIONAL_SEGMENTS_DATASET", Switch::OptionalSegments},
    {"MDCR_DATA_NODE_NAMES", Switch::MdcrNodeNames},
};

// `switches` with those that the space-separated `features` state; a row that names such a
// switch itself does not compile.
consteval Switches with_feature_switches(std::string_view features, Switches switches) {
  for (const auto& [feature, named] : feature_switches) {
    if (switches.has(named)) throw "a row of versions.def names a switch that its creation features state";
    for (std::size_t start = 0; start < features.size();) {
      const std::size_t end = std::min(features.find(' ', start), features.size());
      if (features.substr(start, end - start) == feature) switches = switches | named;
      start = end + 1;
    }
  }
  return switches;
}

// What one compute version is.
struct Version {
  int version;
  Room room;
  int validation_generator;  // of every dataset's validation nodes
  UsersUniqueness users_uniqueness;
  EnvironmentReport environment_report;
  std::string_view statistics_script;  // resource path of "publisher_data_statistics.py"
  std::string_view package_edition;    // the archive of the node "lumq_media_dcr" (package rooms)
  // When set, the archive of the node "lumq_media_dcr_api", and the statistics run in the
  // room's Python environment "__data_lab_python_env" (whose report the publisher may run and
  // read), depending on exactly the nodes they mount.
  std::string_view api_package_edition;
  // The features a created lab lists before the chosen "VALIDATE_..." ones, space-separated.
  std::string_view creation_features;
  Switches switches;
};

inline constexpr auto version_table = versioned::table_of<Version>({
#define DATA_LAB_VERSION(version, room, generator, uniqueness, report, script, edition, api_edition, features, \
                         switches)                                                                             \
  {version,                                                                                                    \
   Room::room,                                                                                                 \
   generator,                                                                                                  \
   UsersUniqueness::uniqueness,                                                                                \
   EnvironmentReport::report,                                                                                  \
   script,                                                                                                     \
   edition,                                                                                                    \
   api_edition,                                                                                                \
   features,                                                                                                   \
   with_feature_switches(features, switches)},
#include "tessel/data_lab/versions.def"
});

inline constexpr int first_compute_version = version_table.first();
inline constexpr int latest_compute_version = version_table.latest();

// The row of compute version `version` (first_compute_version to latest_compute_version).
constexpr const Version& version_row(int version) { return version_table.row(version); }

// The compute versions this build compiles: every row. The dispatch refuses the others with
// "not available in this build".
using BuiltVersions = versioned::BuiltRange<first_compute_version, latest_compute_version>;

}  // namespace tessel::data_lab
