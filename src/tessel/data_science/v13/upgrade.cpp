/*
 * Steps a v13 room to v14, consuming the room passed in; static and interactive rooms keep their
 * form.
 */
#include "tessel/data_science/v13/upgrade.hpp"

#include "tessel/data_science/shared/room_conversion.hpp"

namespace tessel::data_science::v13 {

v14::DataScienceDataRoomV14 upgrade_data_science_data_room_v13_to_v14(DataScienceDataRoomV13 room) {
  return move_room<14>(std::move(room));
}

}  // namespace tessel::data_science::v13
