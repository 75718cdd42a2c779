/*
 * Frames the node graph into a finished room: a context is opened from the participants and
 * enclaves, compile_nodes fills it, and the shared media code finishes it. Whole-room documents
 * and compute parts both end in the first overload, differing only in how their RoomSettings were
 * made.
 */
#include "tessel/lookalike_media/room/room_nodes.hpp"

#include <optional>
#include <string>
#include <vector>

#include "tessel/media/room_frame.hpp"

namespace tessel::lookalike_media {

media::MediaRoom compile_room(const media::Participants& participants, const RoomSettings& settings,
                              const RoomVersion& version) {
  // The context is opened from compute fields, of which just the participants and enclaves are
  // set; the rest keep their defaults.
  media::ComputeFields fields;
  static_cast<media::Participants&>(fields) = participants;
  static_cast<media::Enclaves&>(fields) = settings.enclaves;
  // The room's switches are the settings': its graph reads no features.
  const std::vector<std::string> no_features;
  // One frame serves both the opening and the finishing of the room.
  const media::MediaRoomFrame frame{};
  media::RoomContext context = media::media_room_context(fields, no_features, frame);
  compile_nodes(context, settings, version);
  return media::finish_media_room(context, std::nullopt, frame);
}

media::MediaRoom compile_room(const DataRoomFields& room, const RoomVersion& version) {
  // `enclaves` is a reference into `room`, which has to outlive these settings.
  const RoomSettings settings{.enclaves = room,
                              .matching_id_format = room.matching_id_format,
                              .hash_matching_id_with = room.hash_matching_id_with,
                              .enable_audit_log_retrieval = room.enable_audit_log_retrieval,
                              .enable_dev_computations = room.enable_dev_computations};
  return compile_room(room, settings, version);
}

}  // namespace tessel::lookalike_media
