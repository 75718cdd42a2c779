#include "tessel/data_science/v6/upgrade.hpp"

#include "tessel/data_science/shared/room_conversion.hpp"

namespace tessel::data_science::v6 {

v7::DataScienceDataRoomV7 upgrade_data_science_data_room_v6_to_v7(DataScienceDataRoomV6 room) {
  return move_room<7>(std::move(room));
}

}  // namespace tessel::data_science::v6
