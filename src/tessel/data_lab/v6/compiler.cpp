#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/data_lab/v3/room_version.hpp"

namespace tessel::data_lab {

// v5's room with the package build of v6 to v10.
template <>
messages::DataRoom compile_data_lab_version<6>(const DataLabComputeV<6>& compute, const FeatureSet& features,
                                               const feature::Requirements& provides) {
  return compile_package_statistics_data_lab(compute, features, provides, package_statistics_room_v6);
}

}  // namespace tessel::data_lab
