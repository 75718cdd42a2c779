#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/data_lab/v3/room_compiler.hpp"

namespace tessel::data_lab {

template <>
messages::DataRoom compile_data_lab_version<9>(const DataLabComputeV<9>& compute, const FeatureSet& features,
                                               const feature::Requirements& provides) {
  return compile_package_statistics_data_lab(compute, features, provides,
                                             {.mdcr_node_names = true,
                                              .validation_generator = 10,
                                              .reads_drop_invalid_rows = true,
                                              .environment_report = EnvironmentReport::shared,
                                              .package_edition = "data_lab_v6",
                                              .statistics_script = "data_lab/v5/publisher_data_statistics.py"});
}

}  // namespace tessel::data_lab
