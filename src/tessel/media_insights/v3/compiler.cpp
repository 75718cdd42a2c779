/*
 * Compiles a v3 compute record by handing its data partner emails, the features and the v3 room
 * description to the room compiler shared between versions.
 */
#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/media_insights/v0/room_compiler.hpp"
#include "tessel/media_insights/v3/documents.hpp"
#include "tessel/media_insights/v3/room_version.hpp"

namespace tessel::media_insights {

template <>
messages::DataRoom compile_media_insights_compute<3>(const MediaInsightsComputeV3& compute,
                                                     std::vector<std::string> features,
                                                     feature::ConsumerRequirements) {
  // The consumer requirements stay unnamed and don't affect the result.
  return compile_media_insights_room(compute, compute.data_partner_emails, features, media_insights_room_v3);
}

}  // namespace tessel::media_insights
