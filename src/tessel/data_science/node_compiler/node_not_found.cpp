#include "tessel/data_science/node_compiler/node_not_found.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::data_science {

std::string format_no_node_found_error(std::string_view id) { return "No node found for '" + util::bounded(id) + "'"; }

std::string format_no_node_found_error_for_node(const S3SinkComputationNode& node) {
  return format_no_node_found_error(node.upload_dependency_id);
}

}  // namespace tessel::data_science
