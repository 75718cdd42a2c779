#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/kd_media/v0/room_grants.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/media/room_graph.hpp"
#include "tessel/validation/validation_request.hpp"

// What a KD media compute version's room takes from its own version: everything else is built
// alike, by the room graph of v0.
namespace tessel::kd_media {

struct KdMediaRoomVersion {
  // The resource folders of the room's scripts, newest first: the version's own, then those
  // whose scripts it keeps.
  std::span<const std::string_view> script_folders;
  std::string_view package_edition;  // the archive of the node "lumq_media_dcr"
  // The computations after the ingestion, in the room's order.
  const std::vector<media::GraphNode>& (*computations)() = nullptr;
  // The role grants after those of the debug copies, in grant order.
  std::vector<media::RolePermissionGrant> (*grants)(const std::vector<std::string>& features) = nullptr;
  // The generator that validates the audiences, and its flags.
  int audiences_validation_version = 7;
  validation::ValidationFlags audiences_validation_flags{.write_parquet = true};
};

// The computations of v0 rooms.
const std::vector<media::GraphNode>& kd_media_v0_computations();

inline constexpr std::array<std::string_view, 1> kd_media_v0_script_folders{"kd_media/v0"};

inline constexpr KdMediaRoomVersion kd_media_room_v0{.script_folders = kd_media_v0_script_folders,
                                                     .package_edition = "kd_media_v0",
                                                     .computations = kd_media_v0_computations,
                                                     .grants = kd_media_v0_grants};

}  // namespace tessel::kd_media
