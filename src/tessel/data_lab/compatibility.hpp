#pragma once

#include "tessel/data_lab/documents/document.hpp"
#include "tessel/feature/requirement_expression.hpp"
#include "tessel/feature/requirement_flag.hpp"

// What the compatibility checks weigh of a data lab: only its `provides`, whatever its
// compute part (also `Unknown`) and its features.
namespace tessel::data_lab {

const feature::Requirements& data_lab_provides(const DataLab& data_lab);

// Against a lookalike media DCR's requirements.
bool is_data_lab_compatible_with_lookalike_requirements(const DataLab& data_lab, const feature::Requirements& consumes);

// Against what a media insights or KD media DCR consumes.
bool is_data_lab_compatible_with_consumer_requirements(const DataLab& data_lab,
                                                       const feature::ConsumerRequirements& consumes);

}  // namespace tessel::data_lab
