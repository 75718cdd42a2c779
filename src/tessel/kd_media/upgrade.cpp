/*
 * Brings a DCR's compute to `latest_compute_version`, lending the version chain `upgrade_compute`
 * as its step from V to V + 1.
 */
#include "tessel/kd_media/upgrade.hpp"

#include "tessel/versioned/upgrade_chain.hpp"

namespace tessel::kd_media {

KdMediaDcr upgrade_kd_media_dcr(KdMediaDcr dcr) {
  return versioned::upgrade_known_compute<latest_compute_version, ComputeRecord>(
      std::move(dcr), [](auto older) { return upgrade_compute(std::move(older)); });
}

}  // namespace tessel::kd_media
