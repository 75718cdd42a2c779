/*
 * Brings a contract to the latest compute version by applying upgrade_compute to each older record
 * in turn.
 */
#include "tessel/media_insights/upgrade.hpp"

#include "tessel/feature/media_features.hpp"
#include "tessel/versioned/upgrade_chain.hpp"

namespace tessel::media_insights {

MediaInsightsDcr upgrade_media_insights_dcr(MediaInsightsDcr dcr) {
  // Read before the contract is moved from on the next line.
  const bool data_partner_feature = feature::has_enable_data_partner_feature(dcr.inner().features);
  return versioned::upgrade_known_compute<latest_compute_version, ComputeRecord>(
      std::move(dcr), [&](auto older) { return upgrade_compute(std::move(older), data_partner_feature); });
}

}  // namespace tessel::media_insights
