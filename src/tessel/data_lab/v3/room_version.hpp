#pragma once

#include "tessel/data_lab/v3/room_compiler.hpp"

namespace tessel::data_lab {

// The first room with the package archive: its statistics run on Spark over the Parquet copies
// of validation generator v4, without a validation environment. v4 and v5 differ from it only
// in the generator, v5 also in its script and package edition.
inline constexpr PackageStatisticsVersion package_statistics_room_v3{
    .mdcr_node_names = false,
    .validation_generator = 4,
    .reads_drop_invalid_rows = false,
    .environment_report = EnvironmentReport::none,
    .package_edition = "media_insights_v3",
    .statistics_script = "data_lab/v3/publisher_data_statistics.py"};

// `version` validated by generator `validation_generator`.
constexpr PackageStatisticsVersion validated_by(PackageStatisticsVersion version, int validation_generator) {
  version.validation_generator = validation_generator;
  return version;
}

// v3's room validated by generator `validation_generator`.
constexpr PackageStatisticsVersion package_statistics_room(int validation_generator) {
  return validated_by(package_statistics_room_v3, validation_generator);
}

// v5: generator v6, the script that sizes its Spark session from the inputs, and the Spark
// package build, which keeps demographics rows whose age or gender is missing.
inline constexpr PackageStatisticsVersion package_statistics_room_v5 = [] {
  PackageStatisticsVersion version = package_statistics_room(6);
  version.statistics_script = "data_lab/v5/publisher_data_statistics.py";
  version.package_edition = "data_lab_v5";
  return version;
}();

// v6: v5's room with the package build whose matchable users count once each.
inline constexpr PackageStatisticsVersion package_statistics_room_v6 = [] {
  PackageStatisticsVersion version = package_statistics_room_v5;
  version.package_edition = "data_lab_v6";
  return version;
}();

// v11 (v12 with generator v13): the dataset names of v7 on, generator v12 in the room's shared
// validation environment, and the package build whose own Spark session the script opens.
inline constexpr PackageStatisticsVersion package_statistics_room_v11{
    .mdcr_node_names = true,
    .validation_generator = 12,
    .reads_drop_invalid_rows = true,
    .environment_report = EnvironmentReport::shared,
    .package_edition = "data_lab_v11",
    .statistics_script = "data_lab/v11/publisher_data_statistics.py"};

// v13 (v14 and v15 with their own generators, v15 with its own package build): the statistics
// in the room's Python environment with the API package, embeddings with a scope on every row.
inline constexpr PackageStatisticsVersion package_statistics_room_v13 = [] {
  PackageStatisticsVersion version = validated_by(package_statistics_room_v11, 13);
  version.package_edition = "data_lab_v13";
  version.statistics_script = "data_lab/v13/publisher_data_statistics.py";
  version.api_package_edition = "data_lab_api_v13";
  version.embeddings_scope_nullable = false;
  return version;
}();

}  // namespace tessel::data_lab
