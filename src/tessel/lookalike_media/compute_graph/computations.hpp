#pragma once

#include <vector>

#include "tessel/media/room_graph.hpp"

// The computations of a lookalike compute room from v1 on after the ingestion, in the room's
// order; the conditions read the DCR's features. Each script is `name` + "_script" in the
// version's script folders.
namespace tessel::lookalike_media {

const std::vector<media::GraphNode>& lookalike_media_compute_computations();

}  // namespace tessel::lookalike_media
