#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessel/feature/branch_element.hpp"
#include "tessel/feature/format_type.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/messages/configuration_element.hpp"

// The working state of one compile of a lookalike media room: a whole-room DCR (v0 to v2) or
// a compute part of the wrapper form (compute v0).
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

struct LookalikeMediaV0Context {
  std::string driver_attestation_id;
  std::string python_attestation_id;
  const LookalikeMediaRoomSettings& room;
  std::vector<messages::ConfigurationElement> elements{};
  media::RolePermissions permissions{};
  std::uint32_t driver_protocol = 0;
  std::uint32_t python_protocol = 0;

  // Static-content nodes run in the driver enclave, containers in the Python one.
  feature::WorkerEnclave driver_enclave() const { return {driver_attestation_id, driver_protocol}; }
  feature::WorkerEnclave python_enclave() const { return {python_attestation_id, python_protocol}; }
};

}  // namespace tessel::lookalike_media
