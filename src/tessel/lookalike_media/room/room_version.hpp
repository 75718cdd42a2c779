#pragma once

#include <string_view>
#include <vector>

#include "tessel/lookalike_media/shared/versions.hpp"
#include "tessel/media/room_context.hpp"

// What a whole-room lookalike media version takes from its own version (its row of
// versions.def): the package build it carries, the scripts that unpack it and the role grants.
// Everything else is built alike.
namespace tessel::lookalike_media {

struct LookalikeMediaRoomVersion {
  int version;
  std::string_view package_edition;  // the archive of the node "lumq_media_dcr"
  std::string_view archive_mount;    // where every container that unpacks it mounts it
  std::string_view scripts_folder;   // the resources of the scripts that unpack the package
  // The two rows of the fixed grant table that differ between versions, as role letters
  // (media::grant): who runs "compute_audience_sizes", who edits "activated_audiences.json".
  std::string_view audience_sizes_runners;
  std::string_view activated_audiences_editors;
  RoomSwitches switches;
};

// The fixed grant rows of `version` (25, or 27 with the audiences report), in table order.
std::vector<media::RolePermissionGrant> lookalike_media_grants(const LookalikeMediaRoomVersion& version);

}  // namespace tessel::lookalike_media
