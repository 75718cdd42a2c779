#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/data_lab/v0/room_compiler.hpp"

namespace tessel::data_lab {

template <>
messages::DataRoom compile_data_lab_version<0>(const DataLabComputeV<0>& compute, const FeatureSet& features,
                                               const feature::Requirements& provides) {
  return compile_data_lab_room(compute, features, provides,
                               {.users_uniqueness = UsersUniqueness::per_column,
                                .segments_optional = false,
                                .validation_generator = 2,
                                .statistics_input = StatisticsInput::dataset_folder,
                                .statistics_script = "data_lab/v0/publisher_data_statistics.py",
                                .package_edition = {}});
}

}  // namespace tessel::data_lab
