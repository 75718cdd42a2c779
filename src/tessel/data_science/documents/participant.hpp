#pragma once

#include <string>
#include <variant>
#include <vector>

#include "tessel/feature/enclave_specification.hpp"
#include "tessel/json/describe.hpp"

// Who takes part in a data science room, and in which roles; the enclaves that run its
// computations.
namespace tessel::data_science {

// The user owns the dataset of the leaf node `node_id`.
struct DataOwnerPermission {
  std::string node_id;

  bool operator==(const DataOwnerPermission&) const = default;
};

constexpr auto describe(json::Type<DataOwnerPermission>) {
  return json::record("DataOwnerPermission", json::field("nodeId", &DataOwnerPermission::node_id));
}

// The user may run the computation node `node_id` and read its result.
struct AnalystPermission {
  std::string node_id;

  bool operator==(const AnalystPermission&) const = default;
};

constexpr auto describe(json::Type<AnalystPermission>) {
  return json::record("AnalystPermission", json::field("nodeId", &AnalystPermission::node_id));
}

// The user manages the room. Read from any object (its keys skipped) or an empty array.
struct ManagerPermission {
  bool operator==(const ManagerPermission&) const = default;
};

constexpr auto describe(json::Type<ManagerPermission>) { return json::record("ManagerPermission"); }

struct ParticipantPermission : std::variant<DataOwnerPermission, AnalystPermission, ManagerPermission> {
  using variant::variant;
};

constexpr auto describe(json::Type<ParticipantPermission>) {
  return json::externally_tagged("ParticipantPermission", json::newtype_variant("dataOwner"),
                                 json::newtype_variant("analyst"), json::newtype_variant("manager"));
}

struct Participant {
  std::string user;  // the user's e-mail address
  std::vector<ParticipantPermission> permissions;

  bool operator==(const Participant&) const = default;
};

constexpr auto describe(json::Type<Participant>) {
  return json::record("Participant", json::field("user", &Participant::user),
                      json::field("permissions", &Participant::permissions));
}

// An enclave that may run a room's computations, named "EnclaveSpecification" in texts.
using EnclaveSpecification = feature::EnclaveSpecification;

}  // namespace tessel::data_science
