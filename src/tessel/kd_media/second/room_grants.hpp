#pragma once

#include "tessel/kd_media/shared/room_version.hpp"
#include "tessel/media/room_context.hpp"

// The role grants of second-generation KD media rooms, in the order the node graph hands them
// out.
namespace tessel::kd_media {

// Running and fetching the room environment's report: every role and the model-quality
// participant.
void grant_environment_report(media::RoomContext& context);

// The debug copies' and the validated datasets' grants, in debug mode, after the copies.
void grant_validation_copies(media::RoomContext& context);

// Every other grant: the room's frame, the publisher's datasets, development computations, the
// audiences dataset, then the computations by feature.
void grant_room_permissions(media::RoomContext& context, const KdMediaRoomVersion& version);

}  // namespace tessel::kd_media
