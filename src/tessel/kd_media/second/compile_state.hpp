#pragma once

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/media/room_context.hpp"

namespace tessel::kd_media {

// The state of one second-generation compile, which the compile entry creates and the node
// graph, its node builders and the grants append to: the media room context (the two
// attestation ids, the elements, the six roles' permission lists, the names of the Python
// nodes, the compute and the features, the two worker protocols) and the DCR's consumed
// requirements, which it carries and no node reads. Its lists only grow.
struct KdMediaCompileState : media::RoomContext {
  const feature::ConsumerRequirements& consumes;
};

}  // namespace tessel::kd_media
