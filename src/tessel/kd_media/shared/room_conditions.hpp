#pragma once

#include <string>
#include <vector>

#include "tessel/feature/media_features.hpp"
#include "tessel/kd_media/shared/room_version.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/media/room_graph.hpp"

// What the node lists and grant tables of KD media rooms read: the room's features and the
// version's row, and the named conditions on them.
namespace tessel::kd_media {

struct KdMediaRoomFacts {
  const std::vector<std::string>& features;
  const KdMediaRoomVersion& version;
};

using KdMediaGraphNode = media::GraphNodeOn<KdMediaRoomFacts>;
using KdMediaNodeInput = media::NodeInputOn<KdMediaRoomFacts>;
using KdMediaGrantRow = media::GrantRowOn<KdMediaRoomFacts>;

namespace conditions {

using Facts = KdMediaRoomFacts;

inline bool lookalike(const Facts& f) { return feature::has_enable_lookalike_audiences_feature(f.features); }
inline bool remarketing_or_rule_based(const Facts& f) {
  return feature::has_enable_remarketing_feature(f.features) ||
         feature::has_enable_rule_based_audiences_feature(f.features);
}
inline bool audiences(const Facts& f) { return lookalike(f) || remarketing_or_rule_based(f); }
inline bool insights(const Facts& f) { return feature::has_enable_insights_feature(f.features); }
inline bool debug(const Facts& f) { return feature::has_enable_debug_mode_feature(f.features); }
inline bool data_partner(const Facts& f) { return feature::has_enable_data_partner_feature(f.features); }
inline bool no_data_partner(const Facts& f) { return !data_partner(f); }
// The advertiser's audience download, with or without the audiences that it reads.
inline bool download(const Facts& f) { return feature::has_enable_advertiser_audience_download_feature(f.features); }
inline bool no_download(const Facts& f) { return !download(f); }
inline bool lookalike_download(const Facts& f) { return lookalike(f) && download(f); }
inline bool audience_download(const Facts& f) { return audiences(f) && download(f); }
inline bool model_quality(const Facts& f) {
  return feature::has_lookalike_audiences_model_performance_evaluation_feature(f.features);
}
// In debug mode every role may read the model-quality report too.
inline bool model_quality_in_debug_mode(const Facts& f) { return model_quality(f) && debug(f); }
inline bool model_quality_alone(const Facts& f) { return model_quality(f) && !debug(f); }
// The validation environments: one per dataset, or one shared.
inline bool environment_per_dataset(const Facts& f) {
  return f.version.switches.has(Switch::ValidationEnvironmentPerDataset);
}
inline bool shared_environment(const Facts& f) { return !environment_per_dataset(f); }
inline bool data_partner_ingestion_report(const Facts& f) {
  return data_partner(f) && f.version.switches.has(Switch::AudiencesIngestionReportGrants);
}

}  // namespace conditions
}  // namespace tessel::kd_media
