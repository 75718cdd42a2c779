#pragma once

#include <vector>

#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/room_graph.hpp"

// The computations of a whole-room lookalike media DCR after the ingestion, in the room's
// order; the conditions read the version's row. The package scripts are `name` + "_script" in
// the version's folder, the views, which read JSON files alone, those of v0.
namespace tessel::lookalike_media {

using LookalikeMediaRoomNode = media::GraphNodeOn<LookalikeMediaRoomVersion>;

// The list of `version`, whose containers mount the package under the version's archive name.
std::vector<LookalikeMediaRoomNode> lookalike_media_room_computations(const LookalikeMediaRoomVersion& version);

}  // namespace tessel::lookalike_media
