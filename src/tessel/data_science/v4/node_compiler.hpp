#pragma once

#include "tessel/data_science/shared/commit_compile_context.hpp"
#include "tessel/data_science/shared/node.hpp"
#include "tessel/data_science/v4/elements.hpp"
#include "tessel/validation/validation_config.hpp"

// The node compiler of node family V2 (documents v4 and v5): one node into the elements of
// the compiled room, appended in the order the room lists them.
namespace tessel::data_science::v4 {

// The version of the generator of a table leaf's validation elements
// (validation::build_validation_nodes): 2 in v4, 3 in v5.
using ValidationGenerator = int;

// Appends the elements of `node`. Enclave specifications are looked up in `protocols` and
// the nodes it depends on in `nodes` (only their presence there counts). Throws
// CompileError; the elements appended before the failure stay in `elements`.
void compile_node_v2(const NodeV2& node, Elements& elements, const EnclaveSpecificationMap& protocols,
                     const NodeMap<2>& nodes, ValidationGenerator generator);

// compile_node_v2 with validation generator v2.
void compile_data_science_node_v4(const NodeV2& node, Elements& elements, const EnclaveSpecificationMap& protocols,
                                  const NodeMap<2>& nodes);

}  // namespace tessel::data_science::v4
