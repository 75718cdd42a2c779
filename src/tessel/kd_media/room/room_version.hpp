#pragma once

#include <array>
#include <span>
#include <string_view>

#include "tessel/kd_media/document_version.hpp"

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

// The room of the columns of a row of versions.def, as the table and each version's own unit
// read it.
#define TESSEL_KD_MEDIA_ROW(version_, generation_, edition, scripts, validation, switches_)                         \
  ::tessel::kd_media::RoomVersion {                                                                                 \
    .version = version_, .generation = ::tessel::kd_media::RoomGeneration::generation_, .package_edition = edition, \
    .script_folders = ::tessel::kd_media::script_folders_##scripts, .validation_version = validation,               \
    .switches = switches_                                                                                           \
  }

// The room of compute version V: defined in V's own unit only (per_version/compiler.cpp.in),
// from the row the build gives it, so that a version's compile reads its row without the
// whole table.
template <int V>
const RoomVersion& own_row();

// The script folders of the rows. v1 keeps v0's scripts but for the four user list downloads
// (which refuse an advertiser target when the room has no remarketing); v7's Spark session
// sizes itself, so the programs that opened it over their input files change.
inline constexpr std::array<std::string_view, 1> script_folders_v0{"kd_media/v0"};
inline constexpr std::array<std::string_view, 2> script_folders_v1{"kd_media/v1", "kd_media/v0"};
inline constexpr std::array<std::string_view, 1> script_folders_v2{"kd_media/v2"};
inline constexpr std::array<std::string_view, 2> script_folders_v7{"kd_media/v7", "kd_media/v2"};

}  // namespace tessel::kd_media
