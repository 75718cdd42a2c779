#pragma once

#include "tessel/data_science/v15/documents.hpp"
#include "tessel/data_science/v16/documents.hpp"

namespace tessel::data_science::v15 {

// Every value, node and commit moved across unchanged.
v16::DataScienceDataRoomV16 upgrade_data_science_data_room_v15_to_v16(DataScienceDataRoomV15 room);

}  // namespace tessel::data_science::v15
