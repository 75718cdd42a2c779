/*
 * Compiles a DCR by handing its compute record to the entry of the record's own version. The whole
 * data room is made from that same result.
 */
#include "tessel/media_insights/engine/compile.hpp"

#include "tessel/media_insights/version_table.hpp"
#include "tessel/versioned/compile_built.hpp"

namespace tessel::media_insights {

media::MediaRoom compile_dcr_to_media_room(const MediaInsightsDcr& dcr) {
  const MediaInsightsDcrInner& inner = dcr.inner();
  return versioned::compile_known_compute<media::MediaRoom, BuiltVersions>(
      inner.compute, "Unknown media insights computation definition", [&]<int V>(const ComputeRecord<V>& record) {
        // V is deduced from the record the compute holds, so no version number is passed; features
        // and requirements are copied out of the const DCR.
        return compile_compute<V>(record, inner.features, inner.consumes);
      });
}

messages::DataRoom compile_media_insights_dcr_by_version(const MediaInsightsDcr& dcr) {
  return media::whole_data_room(compile_dcr_to_media_room(dcr));
}

}  // namespace tessel::media_insights
