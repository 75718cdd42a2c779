/*
 * Compiles a media data room definition: the lambda takes the compute record of the version held
 * and hands it, with the features and consumes of the same inner definition, to that version's
 * compiler.
 */
#include "tessel/kd_media/data_room/compile.hpp"

#include "tessel/versioned/compile_built.hpp"

namespace tessel::kd_media {

messages::DataRoom compile_kd_media_dcr_to_data_room(const KdMediaDcr& dcr) {
  const KdMediaDcrInner& inner = dcr.inner();
  return versioned::compile_known_compute<messages::DataRoom, KdMediaBuiltVersions>(
      inner.compute, "Unknown media insights computation definition",
      [&]<int V>(const KdMediaComputeRecord<V>& record) {
        return compile_kd_media_compute<V>(record, inner.features, inner.consumes);
      });
}

}  // namespace tessel::kd_media
