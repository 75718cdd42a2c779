#pragma once

#include "tessel/data_science/documents/room.hpp"
#include "tessel/data_science/version_shapes/v8.hpp"
#include "tessel/data_science/version_shapes/v9.hpp"

// The step from v8 to v9, where nodes move from family V6 to family V9.
namespace tessel::data_science::v9 {

// The same id, name and kind. A Python script gets options without a custom
// environment; connectors take the `aws` store of the V9 kinds and an export its
// credentials as the `user` variant; every other record is the same. No node becomes an
// environment.
NodeV9 upgrade_node_v6_to_v9(NodeV6 node);

Commit<9> upgrade_commit_v8_to_v9(Commit<8> commit);

// Every configuration value moved across, every node converted in order.
Room<9> upgrade_data_room_v8_to_v9(Room<8> room);

}  // namespace tessel::data_science::v9
