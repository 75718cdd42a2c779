#include "tessel/kd_media/data_room/compile.hpp"

#include "tessel/error.hpp"

namespace tessel::kd_media {
namespace {

template <class Built>
messages::DataRoom compile_built(const KdMediaCompute& compute, const KdMediaDcrInner& inner) {
  if constexpr (Built::list.empty()) {
    versioned::refuse_unbuilt_version();
  } else {
    return versioned::visit_built<Built>(compute, [&]<int V>(const KdMediaComputeRecord<V>& record) {
      return compile_kd_media_compute<V>(record, inner.features, inner.consumes);
    });
  }
}

}  // namespace

messages::DataRoom compile_kd_media_dcr_to_data_room(const KdMediaDcr& dcr) {
  const KdMediaDcrInner& inner = dcr.inner();
  if (!inner.compute.known) throw CompileError("Unknown media insights computation definition");
  return compile_built<KdMediaBuiltVersions>(*inner.compute.known, inner);
}

}  // namespace tessel::kd_media
