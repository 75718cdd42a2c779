/*
 * Upgrades a v15 room to v16 by handing it whole to move_room<16>, with no converter for nodes or
 * commits.
 */
#include "tessel/data_science/v15/upgrade.hpp"

#include "tessel/data_science/shared/room_conversion.hpp"

namespace tessel::data_science::v15 {

v16::DataScienceDataRoomV16 upgrade_data_science_data_room_v15_to_v16(DataScienceDataRoomV15 room) {
  return move_room<16>(std::move(room));
}

}  // namespace tessel::data_science::v15
