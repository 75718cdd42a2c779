#pragma once

#include <string>
#include <vector>

#include "tessel/feature/media_features.hpp"
#include "tessel/kd_media/room/room_version.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/media/room_graph.hpp"

// What the node lists and grant tables of KD media rooms read, and the named conditions on it:
// the room's features, and for the few grants that differ by version, the version's row too.
namespace tessel::kd_media {

struct RoomFacts {
  const std::vector<std::string>& features;
  const RoomVersion& version;
};

using GraphNode = media::GraphNode;
using NodeInput = media::NodeInput;
using GrantRow = media::GrantRowOn<RoomFacts>;

namespace conditions {

using Features = std::vector<std::string>;
using Facts = RoomFacts;

inline bool lookalike(const Features& f) { return feature::has_enable_lookalike_audiences_feature(f); }
inline bool remarketing_or_rule_based(const Features& f) {
  return feature::has_enable_remarketing_feature(f) || feature::has_enable_rule_based_audiences_feature(f);
}
inline bool audiences(const Features& f) { return lookalike(f) || remarketing_or_rule_based(f); }
inline bool insights(const Features& f) { return feature::has_enable_insights_feature(f); }
inline bool debug(const Features& f) { return feature::has_enable_debug_mode_feature(f); }
inline bool data_partner(const Features& f) { return feature::has_enable_data_partner_feature(f); }
// The advertiser's audience download, with the audiences that it reads.
inline bool download(const Features& f) { return feature::has_enable_advertiser_audience_download_feature(f); }
inline bool lookalike_download(const Features& f) { return lookalike(f) && download(f); }
inline bool audience_download(const Features& f) { return audiences(f) && download(f); }
inline bool model_quality(const Features& f) {
  return feature::has_lookalike_audiences_model_performance_evaluation_feature(f);
}
// In debug mode every role may read the model-quality report too.
inline bool model_quality_in_debug_mode(const Features& f) { return model_quality(f) && debug(f); }
inline bool model_quality_alone(const Features& f) { return model_quality(f) && !debug(f); }

// The validation environments: one per dataset, or one shared.
inline bool environment_per_dataset(const Facts& f) {
  return f.version.switches.has(Switch::ValidationEnvironmentPerDataset);
}
inline bool shared_environment(const Facts& f) { return !environment_per_dataset(f); }
inline bool data_partner_ingestion_report(const Facts& f) {
  return data_partner(f.features) && f.version.switches.has(Switch::AudiencesIngestionReportGrants);
}

}  // namespace conditions
}  // namespace tessel::kd_media
