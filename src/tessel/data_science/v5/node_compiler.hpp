#pragma once

#include "tessel/data_science/v4/node_compiler.hpp"

namespace tessel::data_science::v5 {

// The v4 node compiler with validation generator v3, whose validation script runs the
// uniqueness check only on an input that exists and is not empty.
void compile_data_science_node_v5(const NodeV2& node, v4::Elements& elements, const EnclaveSpecificationMap& protocols,
                                  const NodeMap<2>& nodes);

}  // namespace tessel::data_science::v5
