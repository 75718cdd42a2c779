#pragma once

#include "tessel/data_science/v14/documents.hpp"
#include "tessel/data_science/v15/documents.hpp"

namespace tessel::data_science::v14 {

// Every value, node and commit moved across unchanged.
v15::DataScienceDataRoomV15 upgrade_data_science_data_room_v14_to_v15(DataScienceDataRoomV14 room);

}  // namespace tessel::data_science::v14
