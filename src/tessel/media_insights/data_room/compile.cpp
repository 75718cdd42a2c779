/*
 * Compiles a media insights DCR by dispatching on the compute version it holds; V comes from the
 * record's type.
 */
#include "tessel/media_insights/data_room/compile.hpp"

#include "tessel/media_insights/data_room/version_table.hpp"
#include "tessel/versioned/compile_built.hpp"

namespace tessel::media_insights {

messages::DataRoom compile_media_insights_dcr_by_version(const MediaInsightsDcr& dcr) {
  const MediaInsightsDcrInner& inner = dcr.inner();
  return versioned::compile_known_compute<messages::DataRoom, MediaInsightsBuiltVersions>(
      inner.compute, "Unknown media insights computation definition",
      [&]<int V>(const MediaInsightsComputeRecord<V>& record) {
        // `inner` is const, so the by-value parameters receive copies and the DCR stays unchanged.
        return compile_media_insights_compute<V>(record, inner.features, inner.consumes);
      });
}

}  // namespace tessel::media_insights
