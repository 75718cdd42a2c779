#include "tessel/media_insights/data_room/upgrade.hpp"

#include <variant>

#include "tessel/error.hpp"
#include "tessel/versioned/upgrade_chain.hpp"

namespace tessel::media_insights {

MediaInsightsDcr upgrade_media_insights_dcr(MediaInsightsDcr dcr) {
  auto& compute = dcr.inner().compute.known;
  if (!compute) throw CompileError("Cannot convert an unknown compute payload to a next version");
  compute = std::visit(
      [](auto& record) {
        return MediaInsightsCompute(versioned::upgrade_to_latest<latest_compute_version, MediaInsightsComputeRecord>(
            std::move(record), [](auto older) { return upgrade_media_insights_compute(std::move(older)); }));
      },
      static_cast<MediaInsightsCompute::Base&>(*compute));
  return dcr;
}

}  // namespace tessel::media_insights
