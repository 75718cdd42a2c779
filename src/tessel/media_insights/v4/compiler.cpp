#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/media_insights/v0/room_compiler.hpp"
#include "tessel/media_insights/v4/documents.hpp"
#include "tessel/media_insights/v4/room_version.hpp"

namespace tessel::media_insights {
namespace {

// v4 rooms carry the Spark package build that data lab v5 carries too (edition `data_lab_v5`).
constexpr MediaInsightsRoomVersion media_insights_room_v4 = media_insights_room_from_v4("media_insights_v4");

}  // namespace

template <>
messages::DataRoom compile_media_insights_compute<4>(const MediaInsightsComputeV4& compute,
                                                     std::vector<std::string> features,
                                                     feature::ConsumerRequirements) {
  return compile_media_insights_room(compute, compute.data_partner_emails, features, media_insights_room_v4);
}

}  // namespace tessel::media_insights
