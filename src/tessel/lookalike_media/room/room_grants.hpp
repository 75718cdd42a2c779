#pragma once

#include <span>

#include "tessel/lookalike_media/room/room_context.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/room_grants.hpp"

namespace tessel::lookalike_media {

using LookalikeMediaSettingsGrantRow = media::GrantRowOn<LookalikeMediaRoomSettings>;

// What a room built from a whole-room DCR or a compute part on a room's graph grants after
// lookalike_media_grants: the audit log and development computations, as its settings say.
std::span<const LookalikeMediaSettingsGrantRow> lookalike_media_settings_grants();

}  // namespace tessel::lookalike_media
