/*
 * Steps a v14 room to v15 by moving its values; any switch that v15 adds starts false.
 */
#include "tessel/data_science/v14/upgrade.hpp"

#include "tessel/data_science/shared/room_conversion.hpp"

namespace tessel::data_science::v14 {

v15::DataScienceDataRoomV15 upgrade_data_science_data_room_v14_to_v15(DataScienceDataRoomV14 room) {
  return move_room<15>(std::move(room));
}

}  // namespace tessel::data_science::v14
