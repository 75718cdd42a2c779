#include "tessel/data_science/v9/upgrade.hpp"

#include "tessel/data_science/shared/room_conversion.hpp"

namespace tessel::data_science::v9 {

template <int V>
  requires(V >= 9 && V <= 11)
Room<V + 1> upgrade_data_science_data_room_v9_to_v12(Room<V> room) {
  return move_room<V + 1>(std::move(room));
}

template Room<10> upgrade_data_science_data_room_v9_to_v12<9>(Room<9>);
template Room<11> upgrade_data_science_data_room_v9_to_v12<10>(Room<10>);
template Room<12> upgrade_data_science_data_room_v9_to_v12<11>(Room<11>);

}  // namespace tessel::data_science::v9
