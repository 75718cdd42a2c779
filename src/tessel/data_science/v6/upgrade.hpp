#pragma once

#include "tessel/data_science/documents/room.hpp"
#include "tessel/data_science/version_shapes/v5.hpp"
#include "tessel/data_science/version_shapes/v6.hpp"

// The step from v5 to v6, where nodes move from family V2 to family V6.
namespace tessel::data_science::v6 {

// The same id, name and kind with all of its fields; no node becomes one of the kinds
// that V6 adds.
NodeV6 convert_node_v2_to_v6(NodeV2 node);

Commit<6> convert_commit_v5_to_v6(Commit<5> commit);

// Every node converted in order; `enableAllowEmptyFilesInValidation` and `enableAirlock`
// false, whatever the v5 value of the first.
Room<6> upgrade_data_room_v5_to_v6(Room<5> room);

}  // namespace tessel::data_science::v6
