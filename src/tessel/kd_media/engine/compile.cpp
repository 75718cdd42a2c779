/*
 * Turns the compute version stored in a DCR, known only at run time, into a call of that version's
 * compile entry, and offers the result as a media room or as the whole data room.
 */
#include "tessel/kd_media/engine/compile.hpp"

#include "tessel/versioned/compile_built.hpp"

namespace tessel::kd_media {

media::MediaRoom compile_dcr_to_media_room(const KdMediaDcr& dcr) {
  const KdMediaDcrInner& inner = dcr.inner();
  // The generic lambda is instantiated with V taken from the record's type, so the entry called
  // matches the stored version.
  return versioned::compile_known_compute<media::MediaRoom, BuiltVersions>(
      inner.compute, "Unknown media insights computation definition", [&]<int V>(const ComputeRecord<V>& record) {
        return compile_compute<V>(record, inner.features, inner.consumes);
      });
}

messages::DataRoom compile_kd_media_dcr_to_data_room(const KdMediaDcr& dcr) {
  return media::whole_data_room(compile_dcr_to_media_room(dcr));
}

}  // namespace tessel::kd_media
