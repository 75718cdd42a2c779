/*
 * Upgrades a v4 room through move_room<5>; nodes need no converter, since both versions use family
 * V2.
 */
#include "tessel/data_science/v4/upgrade.hpp"

#include "tessel/data_science/shared/room_conversion.hpp"

namespace tessel::data_science::v4 {

v5::DataScienceDataRoomV5 upgrade_data_science_data_room_v4_to_v5(DataScienceDataRoomV4 room) {
  return move_room<5>(std::move(room));
}

}  // namespace tessel::data_science::v4
