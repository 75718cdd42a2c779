#pragma once

#include "tessel/media_insights/room/room_features.hpp"
#include "tessel/media_insights/room/room_version.hpp"

// What a media insights room's node list and grant tables read: the room's features and the
// version's row, and the named conditions on them.
namespace tessel::media_insights {

struct GraphFacts {
  RoomFeatures features;
  const RoomVersion& version;
};

namespace conditions {

using Facts = GraphFacts;

inline bool debug(const Facts& f) { return f.features.debug; }
inline bool lookalike(const Facts& f) { return f.features.lookalike; }
inline bool insights(const Facts& f) { return f.features.insights; }
inline bool activation(const Facts& f) { return f.features.activation(); }
// The advertiser's audience download, with the activation nodes that it reads.
inline bool advertiser_download(const Facts& f) { return f.features.activation() && f.features.advertiser_download; }
inline bool model_quality(const Facts& f) { return f.features.model_quality; }
inline bool model_quality_participant(const Facts& f) {
  return f.version.switches.has(Switch::ModelQualityParticipant);
}
// The model-quality report, for the participants or for the platform's participant alone.
inline bool model_quality_to_participants(const Facts& f) { return model_quality(f) && !model_quality_participant(f); }
inline bool model_quality_to_platform(const Facts& f) { return model_quality(f) && model_quality_participant(f); }
inline bool evaluation_scoring(const Facts& f) { return f.version.switches.has(Switch::EvaluationScoring); }
inline bool lookalike_evaluation_scoring(const Facts& f) { return lookalike(f) && evaluation_scoring(f); }
inline bool exclusion_version(const Facts& f) { return f.version.switches.has(Switch::ExclusionTargeting); }
inline bool exclusion_targeting(const Facts& f) { return f.features.exclusion_targeting; }
inline bool overlap_audiences(const Facts& f) { return f.features.overlap_audiences(); }
// The available audiences read the overlap first, and only for retargeting, or last, for every
// audience that reads it (the switch AvailableAudiencesReadTheOverlapLast).
inline bool overlap_last(const Facts& f) {
  return f.version.switches.has(Switch::AvailableAudiencesReadTheOverlapLast);
}
inline bool overlap_first_for_retargeting(const Facts& f) { return !overlap_last(f) && f.features.retargeting; }
inline bool overlap_last_for_overlap_audiences(const Facts& f) { return overlap_last(f) && overlap_audiences(f); }

}  // namespace conditions
}  // namespace tessel::media_insights
