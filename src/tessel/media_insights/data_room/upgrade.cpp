#include "tessel/media_insights/data_room/upgrade.hpp"

#include <variant>

#include "tessel/error.hpp"

namespace tessel::media_insights {
namespace {

template <int V>
MediaInsightsComputeRecord<latest_compute_version> to_latest(MediaInsightsComputeRecord<V> compute) {
  if constexpr (V == latest_compute_version) {
    return compute;
  } else {
    return to_latest<V + 1>(upgrade_media_insights_compute<V>(std::move(compute)));
  }
}

}  // namespace

MediaInsightsDcr upgrade_media_insights_dcr(MediaInsightsDcr dcr) {
  auto& compute = dcr.inner().compute.known;
  if (!compute) throw CompileError("Cannot convert an unknown compute payload to a next version");
  compute = std::visit(
      []<int V>(MediaInsightsComputeRecord<V>& record) {
        return MediaInsightsCompute(to_latest<V>(std::move(record)));
      },
      static_cast<MediaInsightsCompute::Base&>(*compute));
  return dcr;
}

}  // namespace tessel::media_insights
