#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/kd_media/data_room/room_version.hpp"
#include "tessel/media/room_context.hpp"

// The computations of second-generation KD media rooms: each runs one of the room's programs
// inside the room's Python environment "lumq_media_dcr_python".
namespace tessel::kd_media {

inline constexpr std::string_view room_python_environment = "lumq_media_dcr_python";

// The text of `program` ("compute_overlap") as `version` runs it: from the first of its script
// folders that has it.
std::string room_program(const KdMediaRoomVersion& version, std::string_view program);

// The node `name` + "_env_activation_script", then the container `name` that runs
// /input/`script_file` in the room's environment over `mounts` (each also a dependency), then
// the environment and the activation script. It keeps its logs in debug mode and joins the
// nodes that get debug copies.
void add_environment_python_node(media::RoomContext& context, const std::string& name, std::string_view script_file,
                                 std::vector<media::InputMount> mounts);

// The script node `script_node` holding `program`, mounted first as `script_file`, then the
// node `name` running it over `inputs`.
void add_program_node(media::RoomContext& context, const KdMediaRoomVersion& version, const std::string& name,
                      std::string_view program, std::vector<media::InputMount> inputs,
                      std::string_view script_file = "run.py", std::string script_node = "");

}  // namespace tessel::kd_media
