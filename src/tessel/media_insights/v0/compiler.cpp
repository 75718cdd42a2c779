/*
 * Compiles a version 0 compute by handing the shared room compile the version 0 row.
 */
#include "tessel/media_insights/data_room/compile.hpp"
#include "tessel/media_insights/v0/documents.hpp"
#include "tessel/media_insights/v0/room_compiler.hpp"

namespace tessel::media_insights {

template <>
messages::DataRoom compile_media_insights_compute<0>(const MediaInsightsComputeV0& compute,
                                                     std::vector<std::string> features,
                                                     feature::ConsumerRequirements) {
  // Version 0 has no data partners, hence no emails; the consumer requirements are accepted but
  // not used.
  return compile_media_insights_room(compute, std::nullopt, features, media_insights_room_v0);
}

}  // namespace tessel::media_insights
