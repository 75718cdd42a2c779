#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessel/feature/branch_element.hpp"
#include "tessel/lookalike_media/v0/documents.hpp"
#include "tessel/media_insights/v0/room_context.hpp"
#include "tessel/messages/configuration_element.hpp"

// The working state of one compile of a whole-room lookalike media DCR (v0, v1).
namespace tessel::lookalike_media {

struct LookalikeMediaV0Context {
  std::string driver_attestation_id;
  std::string python_attestation_id;
  const LookalikeMediaDataRoomFields& room;
  std::vector<messages::ConfigurationElement> elements{};
  media_insights::RolePermissions permissions{};
  std::uint32_t driver_protocol = 0;
  std::uint32_t python_protocol = 0;

  // Static-content nodes run in the driver enclave, containers in the Python one.
  feature::WorkerEnclave driver_enclave() const { return {driver_attestation_id, driver_protocol}; }
  feature::WorkerEnclave python_enclave() const { return {python_attestation_id, python_protocol}; }
};

}  // namespace tessel::lookalike_media
