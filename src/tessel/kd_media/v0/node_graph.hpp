#pragma once

#include "tessel/kd_media/v0/node_builders.hpp"

namespace tessel::kd_media {

// The edition of the analytics package that v0 rooms carry.
inline constexpr std::string_view kd_media_v0_package_edition = "kd_media_v0";

// Appends every element of a v0 room but the user permissions, in the room's order, and
// queues the roles' permissions. Throws CompileError for an attestation specification that
// does not decode or a package edition that is not in this build.
void build_kd_media_v0_node_graph(KdMediaGraphBuilder& builder);

}  // namespace tessel::kd_media
