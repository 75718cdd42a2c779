#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/feature/branch_element.hpp"
#include "tessel/media/compute_fields.hpp"
#include "tessel/messages/compute_node.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/user_permission.hpp"

// The working state of one media room compile and the records its node builders take. Every
// media family's room is built into one such context.
namespace tessel::media {

// The permissions every participant of one role gets. Not every room has data partners or the
// model-quality participant.
struct RolePermissions {
  std::vector<messages::Permission> advertiser;
  std::vector<messages::Permission> publisher;
  std::vector<messages::Permission> observer;
  std::vector<messages::Permission> agency;
  std::vector<messages::Permission> data_partner;
  std::vector<messages::Permission> model_quality;
};

struct RoomContext {
  std::string driver_attestation_id;
  std::string python_attestation_id;
  std::vector<messages::ConfigurationElement> elements{};
  RolePermissions permissions{};
  // The nodes added by `add_python_compute_node`, in order: the ones that get debug copies.
  std::vector<std::string> python_node_names{};
  const ComputeFields& compute;
  const std::vector<std::string>& features;
  std::uint32_t driver_worker_protocol = 0;
  std::uint32_t python_worker_protocol = 0;
  // Whether a Python container may ask for a memory size and a chunk cache ratio.
  bool container_resource_settings = true;
  // The static node of the room's configuration file, which the ingestion nodes mount.
  std::string_view config_node = "lm_dcr_config.json";
  // The custom Python environment every container of the room runs in (its nodes added with
  // feature::add_python_environment_nodes); empty: the worker's own python3.
  std::string_view python_environment{};

  // Static-content nodes run in the driver enclave, containers in the Python one.
  feature::WorkerEnclave driver_enclave() const { return {driver_attestation_id, driver_worker_protocol}; }
  feature::WorkerEnclave python_enclave() const { return {python_attestation_id, python_worker_protocol}; }
};

// One input of a container: `source_node`'s output under /input/`file_name`.
struct InputMount {
  std::string file_name;
  std::string source_node;
};

// One Python container node: it runs `python3 script_path`, or the file `script_path` names in
// the room's Python environment; every mounted node is also a dependency, before the extra ones.
struct PythonComputeNodeSpec {
  std::vector<InputMount> mounts{};
  std::vector<std::string> extra_dependencies{};
  std::string name{};
  std::string script_path{};
  std::optional<messages::WindowRateLimitingConfig> rate_limiting{};
  // Leaves out the memory size and the chunk cache ratio of the container, as every container
  // of a room without them does.
  bool no_resource_settings = false;
};

}  // namespace tessel::media
