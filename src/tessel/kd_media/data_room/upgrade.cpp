#include "tessel/kd_media/data_room/upgrade.hpp"

#include <variant>

#include "tessel/error.hpp"

namespace tessel::kd_media {
namespace {

template <int V>
KdMediaComputeRecord<latest_compute_version> to_latest(KdMediaComputeRecord<V> compute) {
  if constexpr (V == latest_compute_version) {
    return compute;
  } else {
    return to_latest<V + 1>(upgrade_kd_media_compute<V>(std::move(compute)));
  }
}

}  // namespace

KdMediaDcr upgrade_kd_media_dcr(KdMediaDcr dcr) {
  auto& compute = dcr.inner().compute.known;
  if (!compute) throw CompileError("Cannot convert an unknown compute payload to a next version");
  compute =
      std::visit([]<int V>(KdMediaComputeRecord<V>& record) { return KdMediaCompute(to_latest<V>(std::move(record))); },
                 static_cast<KdMediaCompute::Base&>(*compute));
  return dcr;
}

}  // namespace tessel::kd_media
