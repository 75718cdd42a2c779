#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/media/room_context.hpp"

// The node builders of the media rooms. Each appends to the context's elements; the node names
// given are also the element ids.
namespace tessel::media {

// The script texts of a room's computations: resources under <family>/vN/.
std::string script_text(std::string_view resource_path);

// A static file, run in the driver enclave, output Raw.
void add_static_content_node(RoomContext& context, std::string name, std::string_view content);

// A Python container over `python_node`, output Zip, run in the Python enclave: the node of every room
// family that runs a generated script. Its name joins `python_node_names`, and the container
// keeps its logs exactly in debug mode. In a room with a Python environment the node
// `python_node.name` + "_env_activation_script" comes first, and the container runs the file that
// `python_node.script_path` names in the environment, which it mounts after the node's own mounts (so
// they are dependencies too, before the extra ones). Throws CompileError "Unable to get file
// name" for a script path without a file name.
void add_python_compute_node(RoomContext& context, PythonComputeNodeSpec python_node);

// The last component of `path` ("run.py" of "/input/run.py"), empty and "." components left
// out; CompileError "Unable to get file name" when there is none or it is "..".
std::string script_file_name(std::string_view path);

// The dataset leaf `name`, with the room's publishing rate limit when `rate_limited`.
void add_leaf(RoomContext& context, const std::string& name, bool is_required, bool rate_limited);

// The dataset leaf `name`, with `rate_limit` as its publishing rate limit when there is one.
void add_leaf_with_rate_limit(RoomContext& context, const std::string& name, bool is_required,
                              const std::optional<messages::WindowRateLimitingConfig>& rate_limit);

// The required parameter node `name`, which a request fills.
void add_parameter(RoomContext& context, const std::string& name);

// The mount of a node's input that stands under its own name.
InputMount output_of(const std::string& node);

// The script node `script_node` (`name` + "_script.py" when empty) with the resource `script`,
// then the required parameter `parameter` when there is one, then the Python node `name` that
// runs the script as /input/`file_name` over the mounts that follow.
void add_script_node(RoomContext& context, const std::string& name, std::string_view script,
                     std::vector<InputMount> inputs, bool no_resource_settings, const std::string& file_name = "run.py",
                     std::string script_node = "", const std::string& parameter = {});

// "authentication_method": the room's PKI over the compute's root certificate.
void add_authentication_method(RoomContext& context);

// The static node `name` + "_script" with `script` and the node `name` running it over the
// leaf `leaf`, or over the leaf's validated copy when `validated`.
void add_dataset_ingest_node(RoomContext& context, const std::string& name, std::string script, const std::string& leaf,
                             bool validated);

// "ingest_matching_script" with `script` and "ingest_matching", over the ingested audiences and
// the leaf "matching".
void add_ingest_matching_node(RoomContext& context, std::string script);

// "ingest_audiences_report": copies the audiences ingestion report; not a Python node.
void add_ingest_audiences_report_node(RoomContext& context);

// The debug copies of the Python node `name`: `name` + "_log" and `name` + "_timer_report"; a
// grant row of kind DebugCopies grants them.
void add_debug_copy_nodes(RoomContext& context, const std::string& name);

// The debug copies of every Python node added so far.
void add_debug_copy_nodes(RoomContext& context);

}  // namespace tessel::media
