#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/kd_media/room/room_conditions.hpp"
#include "tessel/kd_media/room/room_version.hpp"
#include "tessel/media/compute_fields.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/media/room_frame.hpp"

namespace tessel::kd_media {

// The state of one second-generation compile, which the compile entry creates and the node
// graph, its node builders and the grants append to: the media room context (the two
// attestation ids, the elements, the six roles' permission lists, the names of the Python
// nodes, the compute and the features, the two worker protocols) and the DCR's consumed
// requirements, which it carries and no node reads. Its lists only grow.
struct KdMediaCompileState : media::RoomContext {
  const feature::ConsumerRequirements& consumes;
};

// The custom Python environment every container of a second-generation room runs in.
inline constexpr std::string_view room_python_environment = "lumq_media_dcr_python";

// Appends every element of a second-generation room but the user permissions, in the room's
// order, with `package_archive` as the analytics package, and queues the roles' permissions.
// The state's containers run in `room_python_environment`. Throws CompileError for an
// attestation specification that does not decode.
void build_second_generation_node_graph(KdMediaCompileState& state, const RoomVersion& version,
                                        std::string_view package_archive);

// The grants of a second-generation room, in grant order: the room environment's report to
// every role and the model-quality participant, the debug copies, the validated datasets'
// copies in debug mode, the base rooms' grants with the publisher's validation reports, then the
// computations'.
std::span<const GrantRow> second_generation_grants();

// The room of a second-generation `compute` with `features`: the media room frame over the
// node graph, the version's row choosing what differs.
media::MediaRoom compile_second_generation_room(const media::ComputeFieldsWithDataPartners& compute,
                                                const std::vector<std::string>& features,
                                                const feature::ConsumerRequirements& consumes,
                                                const RoomVersion& version);

}  // namespace tessel::kd_media
