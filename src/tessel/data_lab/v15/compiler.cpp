#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/data_lab/v3/room_version.hpp"

namespace tessel::data_lab {

// v13's room validated by generator v15, with its own package build.
template <>
messages::DataRoom compile_data_lab_version<15>(const DataLabComputeV<15>& compute, const FeatureSet& features,
                                               const feature::Requirements& provides) {
  PackageStatisticsVersion version = validated_by(package_statistics_room_v13, 15);
  version.package_edition = "data_lab_v15";
  return compile_package_statistics_data_lab(compute, features, provides, version);
}

}  // namespace tessel::data_lab
