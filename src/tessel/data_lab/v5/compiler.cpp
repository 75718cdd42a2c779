#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/data_lab/v3/room_version.hpp"

namespace tessel::data_lab {
namespace {

// v4's room, validated by generator v6; its script sizes the Spark session from the inputs, and
// the Spark package build that v6 to v10 carry too keeps demographics rows whose age or gender is
// missing.
constexpr DataLabRoomVersion room_v5 = [] {
  DataLabRoomVersion version = package_statistics_room(6);
  version.statistics_script = "data_lab/v5/publisher_data_statistics.py";
  version.package_edition = "data_lab_v6";
  return version;
}();

}  // namespace

template <>
messages::DataRoom compile_data_lab_version<5>(const DataLabComputeV<5>& compute, const FeatureSet& features,
                                               const feature::Requirements& provides) {
  return compile_data_lab_room(compute, features, provides, room_v5);
}

}  // namespace tessel::data_lab
