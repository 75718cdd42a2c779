#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/media_insights/v0/room_compiler.hpp"
#include "tessel/media_insights/v1/documents.hpp"

namespace tessel::media_insights {
namespace {

// v1 rooms carry their own package edition, the two scripts that hand the hiding of absolute
// values on, and the configuration key that asks for it.
constexpr MediaInsightsRoomVersion media_insights_room_v1{
    .package_edition = "media_insights_v1",
    .scripts = {.overlap_basic = "media_insights/v1/overlap_basic.py",
                .compute_insights = "media_insights/v1/compute_insights.py"},
    .grants = media_insights_grants_v0,
    .writes_hide_absolute_values = true};

}  // namespace

template <>
messages::DataRoom compile_media_insights_compute<1>(const MediaInsightsComputeV1& compute,
                                                     std::vector<std::string> features,
                                                     feature::ConsumerRequirements) {
  return compile_media_insights_room(compute, std::nullopt, features, media_insights_room_v1);
}

}  // namespace tessel::media_insights
