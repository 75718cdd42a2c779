#pragma once

#include <span>
#include <string_view>

#include "tessel/lookalike_media/document_version.hpp"
#include "tessel/media/room_grants.hpp"

// What a whole-room lookalike media version takes from its own version (its row of
// versions.def): the package build it carries, the scripts that unpack it and the switches its
// node list and grants read. Everything else is built alike.
namespace tessel::lookalike_media {

struct RoomVersion {
  int version;
  std::string_view package_edition;  // the archive of the node "lumq_media_dcr"
  std::string_view archive_mount;    // where every container that unpacks it mounts it
  std::string_view scripts_folder;   // the resources of the scripts that unpack the package
  RoomSwitches switches;
};

// The room of the columns of a LOOKALIKE_MEDIA_ROOM row of versions.def, as the table and each
// version's own unit read it.
#define TESSEL_LOOKALIKE_MEDIA_ROOM_ROW(version_, edition, mount, scripts, switches_)                   \
  ::tessel::lookalike_media::RoomVersion {                                                              \
    .version = version_, .package_edition = edition, .archive_mount = mount, .scripts_folder = scripts, \
    .switches = switches_                                                                               \
  }

// The room of whole-room version V: defined in V's own unit only (per_version/room_compiler.cpp.in),
// from the row the build gives it, so that a version's compile reads its row without the whole
// table.
template <int V>
const RoomVersion& own_room_row();

using GrantRow = media::GrantRowOn<RoomVersion>;

// The grant table of every lookalike room, its conditions on the room's version (room/room_grants.cpp).
std::span<const GrantRow> room_grant_table();

}  // namespace tessel::lookalike_media
