#include "tessel/media_insights/data_room/compile.hpp"

#include "tessel/error.hpp"

namespace tessel::media_insights {
namespace {

template <class Built>
messages::DataRoom compile_built(const MediaInsightsCompute& compute, const MediaInsightsDcrInner& inner) {
  if constexpr (Built::list.empty()) {
    versioned::refuse_unbuilt_version();
  } else {
    return versioned::visit_built<Built>(compute, [&]<int V>(const MediaInsightsComputeRecord<V>& record) {
      return compile_media_insights_compute<V>(record, inner.features, inner.consumes);
    });
  }
}

}  // namespace

messages::DataRoom compile_media_insights_dcr_by_version(const MediaInsightsDcr& dcr) {
  const MediaInsightsDcrInner& inner = dcr.inner();
  if (!inner.compute.known) throw CompileError("Unknown media insights computation definition");
  return compile_built<MediaInsightsBuiltVersions>(*inner.compute.known, inner);
}

}  // namespace tessel::media_insights
