#pragma once

#include <string>
#include <string_view>

#include "tessel/data_science/nodes/s3_sink_node.hpp"

// The text of a reference to a node id that the room does not have.
namespace tessel::data_science {

// "No node found for '<id>'".
std::string format_no_node_found_error(std::string_view id);

// The same text for the upload dependency of an S3 sink.
std::string format_no_node_found_error_for_node(const S3SinkComputationNode& node);

}  // namespace tessel::data_science
