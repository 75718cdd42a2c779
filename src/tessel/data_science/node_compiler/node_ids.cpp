#include "tessel/data_science/node_compiler/node_ids.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/feature/naming.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::data_science {

std::string NameParts::joined() const { return feature::suffixed_node_name(base, suffix); }

std::string leaf_element_id(std::string_view node_id) { return feature::suffixed_node_name(node_id, leaf_suffix); }

std::string add_dependency_ids(ComputeNodeIds ids, std::vector<std::string>& dependencies) {
  dependencies.push_back(ids.output_id);
  if (ids.extra_id) dependencies.push_back(std::move(*ids.extra_id));
  return std::move(ids.output_id);
}

std::string format_no_node_found_error(std::string_view id) { return "No node found for '" + util::bounded(id) + "'"; }

std::string format_no_node_found_error_for_node(const S3SinkComputationNode& node) {
  return format_no_node_found_error(node.upload_dependency_id);
}

}  // namespace tessel::data_science
