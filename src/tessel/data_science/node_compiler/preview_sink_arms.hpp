#pragma once

#include <string>
#include <utility>

#include "tessel/data_science/node_compiler/arms.hpp"
#include "tessel/data_science/node_compiler/dataset_sink_input.hpp"
#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/messages/dataset_sink_configuration.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::data_science {

// Runs no worker: nothing is looked up but the previewed node.
template <int F>
void compile_kind(const Node<F>& node, const PreviewComputationNode& preview, const NodeScope<F>& scope) {
  append_airlock_element(scope.elements, node.id, node.name, preview.quota_bytes,
                         compute_node_ids(require_node(scope.nodes, preview.dependency)).output_id);
}

// Depends on the key node's ids, then the input node's; the key first, also in the order
// of the lookups.
template <int F>
void compile_kind(const Node<F>& node, const DatasetSinkComputationNode& sink, const NodeScope<F>& scope) {
  std::vector<std::string> dependencies;
  std::string key_id = add_dependency_ids(
      compute_node_ids(require_node(scope.nodes, sink.encryption_key_dependency.dependency)), dependencies);
  add_dependency_ids(compute_node_ids(require_node(scope.nodes, sink.input.dependency)), dependencies);
  messages::SinkInput input = resolve_dataset_sink_input(
      sink.input, scope.nodes, [](const Node<F>& found) { return compute_node_ids(found).output_id; },
      scope.dataset_sink_single_file);
  const feature::WorkerEnclave enclave = find_enclave(scope.protocols, sink.specification_id);
  messages::DatasetSinkConfiguration configuration{
      .encryption_key_dependency = std::move(key_id),
      .dataset_import_id = sink.dataset_import_id,
      .is_key_hex_encoded = sink.encryption_key_dependency.is_key_hex_encoded};
  configuration.inputs.push_back(std::move(input));
  feature::append_worker_element(scope.elements, node.id, node.name, proto::encode_length_delimited(configuration),
                                 std::move(dependencies), messages::ComputeNodeOutputFormat::Raw, enclave);
}

}  // namespace tessel::data_science
