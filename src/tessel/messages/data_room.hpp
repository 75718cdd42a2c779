/*
 * Describes a data room as plain structs, each paired with a describe that ties its members to
 * field numbers and names for the codec. A room holds an optional governance protocol, which
 * chooses between two policies without fields, and an optional configuration, which is a list of
 * elements. Defaulted equality runs down through the nested types.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/proto/compiled_once.hpp"
#include "tessel/proto/schema.hpp"

// The data room: what every room compiler produces.
namespace tessel::messages {

struct StaticDataRoomPolicy {
  bool operator==(const StaticDataRoomPolicy&) const = default;
};
constexpr auto describe(proto::Of<StaticDataRoomPolicy>) { return proto::message("StaticDataRoomPolicy"); }

struct AffectedDataOwnersApprovePolicy {
  bool operator==(const AffectedDataOwnersApprovePolicy&) const = default;
};
constexpr auto describe(proto::Of<AffectedDataOwnersApprovePolicy>) {
  return proto::message("AffectedDataOwnersApprovePolicy");
}

struct GovernanceProtocol {
  proto::Oneof<StaticDataRoomPolicy, AffectedDataOwnersApprovePolicy> policy{};
  bool operator==(const GovernanceProtocol&) const = default;
};

constexpr auto describe(proto::Of<GovernanceProtocol>) {
  using M = GovernanceProtocol;
  // Member numbers go by position: 1 is the first type of the Oneof above and 2 the second, so the
  // two lists must keep the same order.
  return proto::message("GovernanceProtocol",
                        proto::oneof("policy", &M::policy, proto::member(1, "StaticDataRoomPolicy"),
                                     proto::member(2, "AffectedDataOwnersApprovePolicy")));
}

struct DataRoomConfiguration {
  std::vector<ConfigurationElement> elements{};
  bool operator==(const DataRoomConfiguration&) const = default;
};

constexpr auto describe(proto::Of<DataRoomConfiguration>) {
  using M = DataRoomConfiguration;
  // DataRoomEncoder takes this number for the key in front of each element: a one-byte key, so an
  // element of 200 bytes adds 1 + 2 + 200 = 203.
  return proto::message("DataRoomConfiguration", proto::field(1, "elements", &M::elements));
}

struct DataRoom {
  std::string id{};
  std::string name{};
  std::string description{};
  std::optional<GovernanceProtocol> governance_protocol{};
  // Has the highest number of the room's fields, which DataRoomEncoder relies on: it encodes the
  // others as a head and puts this one after them.
  std::optional<DataRoomConfiguration> initial_configuration{};
  bool operator==(const DataRoom&) const = default;
};

constexpr auto describe(proto::Of<DataRoom>) {
  using M = DataRoom;
  return proto::message("DataRoom", proto::string(1, "id", &M::id), proto::string(2, "name", &M::name),
                        proto::string(3, "description", &M::description),
                        proto::field(4, "governance_protocol", &M::governance_protocol),
                        proto::field(5, "initial_configuration", &M::initial_configuration));
}

// Field-wise equality as the verifiers compare: no normalisation, lists in order, an
// absent message field differs from a present empty one.
bool data_room_equal(const DataRoom& a, const DataRoom& b);

}  // namespace tessel::messages

TESSEL_PROTO_COMPILED_ONCE(extern, tessel::messages::DataRoom)
