/*
 * Calls the V2 node compiler with generator 3, which changes only what table leaves compile to.
 */
#include "tessel/data_science/v5/node_compiler.hpp"

namespace tessel::data_science::v5 {

void compile_data_science_node_v5(const NodeV2& node, v4::Elements& elements, const EnclaveSpecificationMap& protocols,
                                  const NodeMap<2>& nodes) {
  v4::compile_node_v2(node, elements, protocols, nodes, 3);
}

}  // namespace tessel::data_science::v5
