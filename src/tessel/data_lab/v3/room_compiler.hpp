#pragma once

#include <string_view>

#include "tessel/data_lab/compiler/compute.hpp"
#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/feature/requirement_flag.hpp"
#include "tessel/messages/data_room.hpp"

// The data lab room of compute versions v3 to v15: the package archive node (from v13 after
// the room's own Python environment and followed by the API package's archive), the two
// attestation specifications, one leaf per present dataset with its validation nodes (by the
// version's generator), the package's statistics computation with its wrapper script and
// configuration file, the authentication method and the publisher's permissions.
namespace tessel::data_lab {

// The report node of a dataset's validation environment, on which the publisher is granted
// running and reading the result.
enum class EnvironmentReport {
  none,       // generators without an environment (v4 to v6)
  per_table,  // the dataset's own environment: name + "_validation_env_report" (generator v8)
  shared,     // the room's environment: "__validation_python_env_env_report" (generators v9 on)
};

// What the versions differ in.
struct PackageStatisticsVersion {
  bool mdcr_node_names = true;  // "matching", "segments", ... instead of "dataset_users", ...
  int validation_generator = 0;
  // "DROP_INVALID_ROWS" among the features drops invalid rows of every dataset but embeddings.
  bool reads_drop_invalid_rows = true;
  EnvironmentReport environment_report = EnvironmentReport::shared;
  std::string_view package_edition;    // the archive of the node "lumq_media_dcr"
  std::string_view statistics_script;  // resource path of "publisher_data_statistics.py"
  // When set, the archive of the node "lumq_media_dcr_api", and the statistics run in the
  // room's Python environment "__data_lab_python_env" (whose report the publisher may run and
  // read), depending on exactly the nodes they mount.
  std::string_view api_package_edition = {};
  bool embeddings_scope_nullable = true;  // the embeddings' "scope" may be empty
};

// The whole room. Throws CompileError (or the attestation specification's
// proto::DecodeError); never returns a partial room.
template <int V>
messages::DataRoom compile_package_statistics_data_lab(const DataLabComputeV<V>& compute, const FeatureSet& features,
                                                       const feature::Requirements& provides,
                                                       const PackageStatisticsVersion& version);

}  // namespace tessel::data_lab
