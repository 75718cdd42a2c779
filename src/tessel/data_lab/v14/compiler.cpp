#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/data_lab/v3/room_version.hpp"

namespace tessel::data_lab {

// v13's room validated by generator v14.

template <>
messages::DataRoom compile_data_lab_version<14>(const DataLabComputeV<14>& compute, const FeatureSet& features,
                                               const feature::Requirements& provides) {
  return compile_package_statistics_data_lab(compute, features, provides,
                                             validated_by(package_statistics_room_v13, 14));
}

}  // namespace tessel::data_lab
