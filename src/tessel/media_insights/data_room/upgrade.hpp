#pragma once

#include <utility>

#include "tessel/media_insights/data_room/dcr.hpp"

namespace tessel::media_insights {

// The compute of the next version with the same values: the sixteen shared fields move
// across; v1 to v2 leaves the data partners absent and later steps move them across.
template <int V>
requires(V < latest_compute_version)
    MediaInsightsComputeRecord<V + 1> upgrade_media_insights_compute(MediaInsightsComputeRecord<V> compute) {
  MediaInsightsComputeRecord<V + 1> next;
  static_cast<media::ComputeFields&>(next) = std::move(static_cast<media::ComputeFields&>(compute));
  if constexpr (V >= first_data_partner_version) next.data_partner_emails = std::move(compute.data_partner_emails);
  return next;
}

// The DCR with its compute brought to v5 one version at a time; features and requirements
// unchanged. Throws CompileError for an `Unknown` compute.
MediaInsightsDcr upgrade_media_insights_dcr(MediaInsightsDcr dcr);

}  // namespace tessel::media_insights
