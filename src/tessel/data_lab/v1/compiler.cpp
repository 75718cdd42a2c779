#include "tessel/data_lab/compiler/version_compiler.hpp"
#include "tessel/data_lab/v0/room_compiler.hpp"

namespace tessel::data_lab {

template <>
messages::DataRoom compile_data_lab_version<1>(const DataLabComputeV<1>& compute, const FeatureSet&,
                                               const feature::Requirements& provides) {
  return compile_inline_statistics_data_lab(compute, provides,
                                            {.users_uniqueness = UsersUniqueness::per_pair,
                                             .segments_optional = false,
                                             .statistics_script = "data_lab/v1/publisher_data_statistics.py"});
}

}  // namespace tessel::data_lab
