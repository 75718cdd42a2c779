#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/data_lab/v3/room_version.hpp"

namespace tessel::data_lab {


template <>
messages::DataRoom compile_data_lab_version<11>(const DataLabComputeV<11>& compute, const FeatureSet& features,
                                               const feature::Requirements& provides) {
  return compile_package_statistics_data_lab(compute, features, provides, package_statistics_room_v11);
}

}  // namespace tessel::data_lab
