#pragma once

#include <string_view>

#include "tessel/data_lab/compiler/compute.hpp"
#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/feature/requirement_flag.hpp"
#include "tessel/messages/data_room.hpp"

// The data lab room of compute versions v0 to v5: from v3 on the package archive first, the two
// attestation specifications, one leaf per prepared dataset with its validation nodes, the
// statistics program with its configuration file run in a container over the validated tables,
// the authentication method and the publisher's permissions.
namespace tessel::data_lab {

// How the users table's rows must be unique.
enum class UsersUniqueness {
  per_column,  // each user id and each matching id at most once
  per_pair,    // each (user id, matching id) pair at most once
};

// How the statistics program finds a validated table.
enum class StatisticsInput {
  // The validation node's output folder; "datalab_config.json" names only the present datasets.
  dataset_folder,
  // The validated copy written as "dataset.parquet" in that folder; the file names every dataset,
  // null for an absent one.
  parquet_file,
};

// What the versions differ in.
struct DataLabRoomVersion {
  UsersUniqueness users_uniqueness = UsersUniqueness::per_pair;
  // Segments are a dataset only by `provides`, as demographics and embeddings are; else always.
  bool segments_optional = true;
  int validation_generator = 2;
  StatisticsInput statistics_input = StatisticsInput::dataset_folder;
  std::string_view statistics_script;  // resource path of "publisher_data_statistics.py"
  // The package edition of the node "lumq_media_dcr", which the statistics node mounts as
  // "lumq_media_dcr.tar.gz"; none when empty.
  std::string_view package_edition;
};

// Of the features only "FORCE_SPARK_VALIDATION" is read, and only by the validation generators
// that take the force-Spark flag (v5 on). Throws CompileError (or the attestation
// specification's proto::DecodeError); never returns a partial room.
template <int V>
messages::DataRoom compile_data_lab_room(const DataLabComputeV<V>& compute, const FeatureSet& features,
                                         const feature::Requirements& provides, const DataLabRoomVersion& version);

}  // namespace tessel::data_lab
