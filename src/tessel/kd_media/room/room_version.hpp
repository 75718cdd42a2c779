#pragma once

#include <array>
#include <span>
#include <string_view>

#include "tessel/kd_media/versions.hpp"

// What a KD media compute version's room takes from its row of versions.def; everything else
// is built alike by its generation's node graph (first/node_graph.cpp, second/node_graph.cpp).
namespace tessel::kd_media {

struct RoomVersion {
  int version;
  RoomGeneration generation;
  std::string_view package_edition;  // the archive of the node "lumq_media_dcr"
  // The resource folders of the room's scripts, newest first: the version's own, then those
  // whose scripts it keeps.
  std::span<const std::string_view> script_folders;
  int validation_version;  // the generator of the audiences (first) or of the four datasets (second)
  Switches switches;
};

// The script folders of the rows. v1 keeps v0's scripts but for the four user list downloads
// (which refuse an advertiser target when the room has no remarketing); v7's Spark session
// sizes itself, so the programs that opened it over their input files change.
inline constexpr std::array<std::string_view, 1> script_folders_v0{"kd_media/v0"};
inline constexpr std::array<std::string_view, 2> script_folders_v1{"kd_media/v1", "kd_media/v0"};
inline constexpr std::array<std::string_view, 1> script_folders_v2{"kd_media/v2"};
inline constexpr std::array<std::string_view, 2> script_folders_v7{"kd_media/v7", "kd_media/v2"};

}  // namespace tessel::kd_media
