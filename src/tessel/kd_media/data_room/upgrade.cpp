/*
 * Brings the compute record of a DCR to the latest version and leaves its features and
 * requirements as they are.
 */
#include "tessel/kd_media/data_room/upgrade.hpp"

#include <variant>

#include "tessel/error.hpp"
#include "tessel/versioned/upgrade_chain.hpp"

namespace tessel::kd_media {

KdMediaDcr upgrade_kd_media_dcr(KdMediaDcr dcr) {
  auto& compute = dcr.inner().compute.known;
  if (!compute) throw CompileError("Cannot convert an unknown compute payload to a next version");
  // The visit returns a new KdMediaCompute, assigned only afterwards, so the variant is not
  // replaced while its record is being moved from.
  compute = std::visit(
      [](auto& record) {
        return KdMediaCompute(versioned::upgrade_to_latest<latest_compute_version, KdMediaComputeRecord>(
            std::move(record), [](auto older) { return upgrade_kd_media_compute(std::move(older)); }));
      },
      static_cast<KdMediaCompute::Base&>(*compute));
  return dcr;
}

}  // namespace tessel::kd_media
