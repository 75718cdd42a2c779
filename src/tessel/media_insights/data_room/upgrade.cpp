/*
 * Raises a DCR's compute to the latest version by giving the shared version chain a single-step
 * upgrade.
 */
#include "tessel/media_insights/data_room/upgrade.hpp"

#include "tessel/versioned/upgrade_chain.hpp"

namespace tessel::media_insights {

MediaInsightsDcr upgrade_media_insights_dcr(MediaInsightsDcr dcr) {
  // The generic lambda is instantiated per older record type, which fixes V for that step.
  return versioned::upgrade_known_compute<latest_compute_version, MediaInsightsComputeRecord>(
      std::move(dcr), [](auto older) { return upgrade_media_insights_compute(std::move(older)); });
}

}  // namespace tessel::media_insights
