#pragma once

#include <string>
#include <utility>

#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/data_science/node_compiler/node_ids.hpp"
#include "tessel/data_science/nodes/dataset_sink_node.hpp"
#include "tessel/data_science/version_row.hpp"
#include "tessel/error.hpp"
#include "tessel/messages/dataset_sink_configuration.hpp"

// The input entry of a dataset sink's worker configuration: the node that the input names,
// replaced by the compute node that holds its result.
namespace tessel::data_science {

// The entry of `input` whose result lies in the compute node `main_id`.
messages::SinkInput make_sink_input(const DatasetSinkInput& input, std::string main_id, SingleZipFileName single_file);

// Looks the input's dependency up in `nodes` (exact bytes) and names it by the main
// compute-node id that the version's rule `main_id_of(node)` gives. Throws CompileError
// with format_no_node_found_error of the dependency when the room has no such node.
template <int F, class MainIdOf>
messages::SinkInput resolve_dataset_sink_input(const DatasetSinkInput& input, const NodeMap<F>& nodes,
                                               MainIdOf&& main_id_of, SingleZipFileName single_file) {
  const auto found = nodes.find(input.dependency);
  if (found == nodes.end()) throw CompileError(format_no_node_found_error(input.dependency));
  return make_sink_input(input, main_id_of(found->second), single_file);
}

}  // namespace tessel::data_science
