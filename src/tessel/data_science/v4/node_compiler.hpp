#pragma once

#include <cstdint>
#include <string_view>

#include "tessel/data_science/shared/commit_compile_context.hpp"
#include "tessel/data_science/shared/node.hpp"
#include "tessel/data_science/v4/elements.hpp"
#include "tessel/validation/validation_config.hpp"

// The node compiler of node family V2 (documents v4 and v5): one node into the elements of
// the compiled room, appended in the order the room lists them.
namespace tessel::data_science::v4 {

// The generator of a table leaf's validation elements (validation::build_validation_nodes_v2
// in v4, _v3 in v5): elements, table name, input element, rules, then the static content and
// Python specification ids, each with its worker protocol.
using ValidationGenerator = void (*)(Elements& elements, std::string_view name, std::string_view input,
                                     const validation::ValidationConfigV0& validation,
                                     std::string_view static_specification_id, std::uint32_t static_protocol,
                                     std::string_view python_specification_id, std::uint32_t python_protocol);

// Appends the elements of `node`. Enclave specifications are looked up in `protocols` and
// the nodes it depends on in `nodes` (only their presence there counts). Throws
// CompileError; the elements appended before the failure stay in `elements`.
void compile_node_v2(const NodeV2& node, Elements& elements, const EnclaveSpecificationMap& protocols,
                     const NodeMap<2>& nodes, ValidationGenerator generator);

// compile_node_v2 with validation generator v2.
void compile_data_science_node_v4(const NodeV2& node, Elements& elements, const EnclaveSpecificationMap& protocols,
                                  const NodeMap<2>& nodes);

}  // namespace tessel::data_science::v4
