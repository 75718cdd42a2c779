/*
 * Fills the room settings from the compute document and the DCR's feature list, then runs the
 * shared room compile, where the same document also serves as the participants. The requirements
 * argument is ignored.
 */
#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/lookalike_media/compiler/compile.hpp"
#include "tessel/lookalike_media/v0/room_compiler.hpp"
#include "tessel/lookalike_media/v2/room_version.hpp"

// Compute v0 compiles to the room of v2; the DCR's features stand for the room's switches and
// may limit the publishing to the dataset leaves.
namespace tessel::lookalike_media {

template <>
messages::DataRoom compile_lookalike_media_compute<0>(const LookalikeMediaDcrComputeV0& compute,
                                                      const std::vector<std::string>& features,
                                                      const feature::Requirements&) {
  LookalikeMediaRoomSettings settings{
      .enclaves = compute,
      .matching_id_format = compute.matching_id_format,
      .hash_matching_id_with = compute.hash_matching_id_with,
      .enable_audit_log_retrieval = feature::has_feature(features, feature::enable_audit_log_retrieval_feature),
      .enable_dev_computations = feature::has_feature(features, feature::enable_dev_computations_feature)};
  // The window fields of the document count only with this feature.
  // `rate_limited_activated_audiences` keeps its default of true, so all six dataset leaves then
  // take the limit, "activated_audiences.json" included.
  if (feature::has_enable_rate_limiting_on_publish_dataset_feature(features)) {
    settings.dataset_rate_limit =
        messages::WindowRateLimitingConfig{.time_window_seconds = compute.rate_limit_publish_data_window_seconds,
                                           .num_max_executions = compute.rate_limit_publish_data_num_per_window};
  }
  return compile_lookalike_media_room(compute, settings, lookalike_media_room_v2);
}

}  // namespace tessel::lookalike_media
