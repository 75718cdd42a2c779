#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/media_insights/v0/room_compiler.hpp"
#include "tessel/media_insights/v1/documents.hpp"

namespace tessel::media_insights {
namespace {

// v1 rooms carry their own package edition, the two scripts that hand the hiding of absolute
// values on, and the configuration key that asks for it.
constexpr MediaInsightsRoomVersion media_insights_room_v1{
    .package_edition = "media_insights_v1",
    .overlap_basic_script = "media_insights/v1/overlap_basic.py",
    .compute_insights_script = "media_insights/v1/compute_insights.py",
    .writes_hide_absolute_values = true};

}  // namespace

template <>
messages::DataRoom compile_media_insights_compute<1>(const MediaInsightsComputeV1& compute,
                                                     std::vector<std::string> features,
                                                     feature::ConsumerRequirements) {
  return compile_media_insights_room(compute, features, media_insights_room_v1);
}

}  // namespace tessel::media_insights
