/*
 * Upgrades a v7 room through move_room<8>; both versions use node family V6, so no node converter
 * is passed.
 */
#include "tessel/data_science/v7/upgrade.hpp"

#include "tessel/data_science/shared/room_conversion.hpp"

namespace tessel::data_science::v7 {

v8::DataScienceDataRoomV8 upgrade_data_science_data_room_v7_to_v8(DataScienceDataRoomV7 room) {
  return move_room<8>(std::move(room));
}

}  // namespace tessel::data_science::v7
