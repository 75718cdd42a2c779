/*
 * Dispatches one V2 node to the arm for its kind. Leaves are handled first because they alone need
 * the validation generator; computations go through std::visit with one lambda per kind. The v4
 * entry point fixes the generator at 2, and other versions can call compile_node_v2 with their own
 * number.
 */
#include "tessel/data_science/v4/node_compiler.hpp"

#include <variant>

#include "tessel/data_science/v4/arms.hpp"
#include "tessel/error.hpp"

namespace tessel::data_science::v4 {
namespace {

// Merges several lambdas into one visitor; the using declaration brings their call operators into
// one overload set, and the guide below deduces Arms from the lambdas.
template <class... Arms>
struct Overloaded : Arms... {
  using Arms::operator()...;
};
template <class... Arms>
Overloaded(Arms...) -> Overloaded<Arms...>;

}  // namespace

void compile_node_v2(const NodeV2& node, Elements& elements, const EnclaveSpecificationMap& protocols,
                     const NodeMap<2>& nodes, ValidationGenerator generator) {
  // The scope holds references only, so it must not outlive this call.
  const NodeScope scope{elements, protocols, nodes};
  if (const auto* leaf = std::get_if<LeafNodeV2>(&node.kind)) {
    compile_leaf_node_v4(node, *leaf, scope, generator);
    return;
  }
  // There is no catch-all lambda, so a computation kind added to the variant without an arm fails
  // to compile. A post computation node throws before anything is appended for it.
  std::visit(Overloaded{
                 [&](const SqlComputationNode& sql) { compile_sql_node_v4(node, sql, scope); },
                 [&](const SqliteComputationNode& sqlite) { compile_sqlite_node_v4(node, sqlite, scope); },
                 [&](const ScriptingComputationNode& scripting) { compile_scripting_node_v4(node, scripting, scope); },
                 [&](const SyntheticDataComputationNode& synthetic) {
                   compile_synthetic_data_node_v4(node, synthetic, scope);
                 },
                 [&](const S3SinkComputationNode& sink) { compile_s3_sink_node_v4(node, sink, scope); },
                 [&](const MatchingComputationNode& match) { compile_match_node_v4(node, match, scope); },
                 [](const PostComputationNode&) { throw CompileError("Post computation nodes no longer supported"); },
             },
             std::get<ComputationNodeV2>(node.kind).kind);
}

void compile_data_science_node_v4(const NodeV2& node, Elements& elements, const EnclaveSpecificationMap& protocols,
                                  const NodeMap<2>& nodes) {
  compile_node_v2(node, elements, protocols, nodes, 2);
}

}  // namespace tessel::data_science::v4
