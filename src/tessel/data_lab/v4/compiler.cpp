#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/data_lab/v3/room_version.hpp"

namespace tessel::data_lab {

// v3's room, validated by generator v5, which reads "FORCE_SPARK_VALIDATION".
template <>
messages::DataRoom compile_data_lab_version<4>(const DataLabComputeV<4>& compute, const FeatureSet& features,
                                               const feature::Requirements& provides) {
  return compile_package_statistics_data_lab(compute, features, provides, package_statistics_room(5));
}

}  // namespace tessel::data_lab
