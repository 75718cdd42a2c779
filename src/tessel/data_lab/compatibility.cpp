/*
 * Reduces a data lab to the requirements it provides and hands them to the feature library's
 * checks.
 */
#include "tessel/data_lab/operations.hpp"

#include <variant>

#include "tessel/feature/compatibility.hpp"

namespace tessel::data_lab {

const feature::Requirements& data_lab_provides(const DataLab& data_lab) {
  // std::get throws std::bad_variant_access if the variant holds another alternative.
  return std::get<DataLabV0>(data_lab).provides;
}

bool is_data_lab_compatible_with_lookalike_requirements(const DataLab& data_lab,
                                                        const feature::Requirements& consumes) {
  return feature::is_data_lab_compatible_with_lookalike_requirements(data_lab_provides(data_lab), consumes);
}

bool is_data_lab_compatible_with_consumer_requirements(const DataLab& data_lab,
                                                       const feature::ConsumerRequirements& consumes) {
  // The consumer goes first here, the reverse of the lookalike check above.
  return feature::consumer_requirements_accept_provider(consumes, data_lab_provides(data_lab));
}

}  // namespace tessel::data_lab
