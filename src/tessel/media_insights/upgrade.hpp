#pragma once

#include <utility>

#include "tessel/media_insights/dcr.hpp"

namespace tessel::media_insights {

// The compute of the next version with the same values: the sixteen shared fields move
// across; later steps move the data partners across, and v1 to v2 gives them the empty list
// where the DCR has ENABLE_DATA_PARTNER (`data_partner_feature`), which v0 and v1 ignore and v2
// acts on, and leaves them absent otherwise.
template <int V>
requires(V < latest_compute_version) ComputeRecord<V + 1> upgrade_compute(ComputeRecord<V> compute,
                                                                          bool data_partner_feature) {
  ComputeRecord<V + 1> next;
  static_cast<media::ComputeFields&>(next) = std::move(static_cast<media::ComputeFields&>(compute));
  if constexpr (has<V>(Switch::DataPartners)) {
    next.data_partner_emails = std::move(compute.data_partner_emails);
  } else if constexpr (has<V + 1>(Switch::DataPartners)) {
    if (data_partner_feature) next.data_partner_emails.emplace();
  }
  return next;
}

// The DCR with its compute brought to v5 one version at a time; features and requirements
// unchanged. Throws CompileError for an `Unknown` compute.
MediaInsightsDcr upgrade_media_insights_dcr(MediaInsightsDcr dcr);

}  // namespace tessel::media_insights
