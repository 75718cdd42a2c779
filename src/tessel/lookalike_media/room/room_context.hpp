#pragma once

#include <optional>

#include "tessel/feature/format_type.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/messages/compute_node.hpp"

// What the node graph of a lookalike media room takes from a whole-room DCR (v0 to v2) or a
// compute part of the wrapper form built on a room's graph (compute v0).
namespace tessel::lookalike_media {

// What the node graph takes from the document and, for a compute part, from the DCR's features.
struct LookalikeMediaRoomSettings {
  const media::Enclaves& enclaves;
  feature::FormatType matching_id_format = feature::FormatType::String;
  std::optional<feature::HashingAlgorithm> hash_matching_id_with{};
  bool enable_audit_log_retrieval = false;
  bool enable_dev_computations = false;
  // The limit on publishing to each dataset leaf; none leaves the leaves unlimited.
  std::optional<messages::WindowRateLimitingConfig> dataset_rate_limit{};
  // Whether the leaf "activated_audiences.json" takes that limit too.
  bool rate_limited_activated_audiences = true;
};

}  // namespace tessel::lookalike_media
