#pragma once

#include "tessel/data_science/shared/room.hpp"

namespace tessel::data_science::v9 {

// The steps v9 to v10, v10 to v11 and v11 to v12, whose documents have the same fields
// and node family: every value, node and commit moved across unchanged.
template <int V>
  requires(V >= 9 && V <= 11)
Room<V + 1> upgrade_data_science_data_room_v9_to_v12(Room<V> room);

}  // namespace tessel::data_science::v9
