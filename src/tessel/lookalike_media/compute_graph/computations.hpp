#pragma once

#include <span>
#include <vector>

#include "tessel/media/room_grants.hpp"
#include "tessel/media/room_graph.hpp"

// The computations of a lookalike compute room from v1 on after the ingestion, in the room's
// order, and the grants that follow the fixed ones; the conditions read the DCR's features. Each script is `name` +
// "_script" in the version's script folders.
namespace tessel::lookalike_media {

const std::vector<media::GraphNode>& lookalike_media_compute_computations();

// What a compute room grants after the grants of every lookalike room (lookalike_media_grants):
// the model-quality report, the audit log and development computations, as the features say.
std::span<const media::FeatureGrantRow> lookalike_media_compute_grants();

}  // namespace tessel::lookalike_media
