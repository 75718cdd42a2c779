#pragma once

#include <utility>

#include "tessel/kd_media/dcr.hpp"

namespace tessel::kd_media {

// The compute of the next version with the same seventeen values.
template <int V>
requires(V < latest_compute_version) ComputeRecord<V + 1> upgrade_compute(ComputeRecord<V> compute) {
  ComputeRecord<V + 1> next;
  static_cast<media::ComputeFieldsWithDataPartners&>(next) =
      std::move(static_cast<media::ComputeFieldsWithDataPartners&>(compute));
  return next;
}

// The DCR with its compute brought to v7 one version at a time; features and requirements
// unchanged. Throws CompileError for an `Unknown` compute.
KdMediaDcr upgrade_kd_media_dcr(KdMediaDcr dcr);

}  // namespace tessel::kd_media
