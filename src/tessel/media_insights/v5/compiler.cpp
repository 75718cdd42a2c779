#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/media_insights/v0/room_compiler.hpp"
#include "tessel/media_insights/v4/room_version.hpp"
#include "tessel/media_insights/v5/documents.hpp"

namespace tessel::media_insights {
namespace {

// v5 rooms are v4's with the package edition whose lookalike audiences count every merged seed
// user (the build that data lab v6 to v10 carry too, edition `data_lab_v6`).
constexpr MediaInsightsRoomVersion media_insights_room_v5 = media_insights_room_from_v4("media_insights_v5");

}  // namespace

template <>
messages::DataRoom compile_media_insights_compute<5>(const MediaInsightsComputeV5& compute,
                                                     std::vector<std::string> features,
                                                     feature::ConsumerRequirements) {
  return compile_media_insights_room(compute, compute.data_partner_emails, features, media_insights_room_v5);
}

}  // namespace tessel::media_insights
