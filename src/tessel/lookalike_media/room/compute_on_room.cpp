/*
 * Builds a compute part on a whole-room graph by translating it into RoomSettings for
 * compile_room. The audit log and development switches, which a whole-room document holds as
 * fields, are looked up in the feature list here.
 */
#include "tessel/lookalike_media/room/room_nodes.hpp"

#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"

namespace tessel::lookalike_media {

media::MediaRoom compile_compute_on_room(const DcrComputeFields& compute, const std::vector<std::string>& features,
                                         const RoomVersion& room, bool rate_limited_activated_audiences) {
  RoomSettings settings{
      .enclaves = compute,
      .matching_id_format = compute.matching_id_format,
      .hash_matching_id_with = compute.hash_matching_id_with,
      .enable_audit_log_retrieval = feature::has_feature(features, feature::enable_audit_log_retrieval_feature),
      .enable_dev_computations = feature::has_feature(features, feature::enable_dev_computations_feature),
      .rate_limited_activated_audiences = rate_limited_activated_audiences};
  // Without this feature the limit stays empty and the window fields of `compute` are ignored;
  // rate_limited_activated_audiences then changes nothing, as there is no limit to apply.
  if (feature::has_enable_rate_limiting_on_publish_dataset_feature(features)) {
    settings.dataset_rate_limit =
        messages::WindowRateLimitingConfig{.time_window_seconds = compute.rate_limit_publish_data_window_seconds,
                                           .num_max_executions = compute.rate_limit_publish_data_num_per_window};
  }
  return compile_room(compute, settings, room);
}

}  // namespace tessel::lookalike_media
