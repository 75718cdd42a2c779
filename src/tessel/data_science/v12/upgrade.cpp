/*
 * Steps a v12 room to v13 through the shared move, which requires both versions to share a node
 * family.
 */
#include "tessel/data_science/v12/upgrade.hpp"

#include "tessel/data_science/shared/room_conversion.hpp"

namespace tessel::data_science::v12 {

v13::DataScienceDataRoomV13 upgrade_data_science_data_room_v12_to_v13(DataScienceDataRoomV12 room) {
  return move_room<13>(std::move(room));
}

}  // namespace tessel::data_science::v12
