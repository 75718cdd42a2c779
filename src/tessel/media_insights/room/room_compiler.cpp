/*
 * Compiles a room in three steps: it derives the frame from the version, lets build_nodes fill a
 * context, and finishes the room from that context.
 */
#include "tessel/media_insights/room/room_nodes.hpp"

#include "tessel/media/room_frame.hpp"
#include "tessel/media_insights/room/room_features.hpp"

namespace tessel::media_insights {

media::MediaRoom compile_room(const media::ComputeFields& compute,
                              const std::optional<std::vector<std::string>>& data_partner_emails,
                              const std::vector<std::string>& features, const RoomVersion& version) {
  const media::MediaRoomFrame frame{.data_partners = room_features(features, version).data_partner,
                                    .model_quality_email = version.model_quality_email(),
                                    .container_resource_settings = version.switches.has(Switch::ContainerResources)};
  media::RoomContext context = media::media_room_context(compute, features, frame);
  // Must run before finish_media_room, because it fills the elements and role permission lists of
  // the context that is finished there.
  build_nodes(context, version);
  return media::finish_media_room(context, data_partner_emails, frame);
}

}  // namespace tessel::media_insights
