#pragma once

#include "tessel/data_science/v13/documents.hpp"
#include "tessel/data_science/v14/documents.hpp"

namespace tessel::data_science::v13 {

// Every value, node and commit moved across unchanged.
v14::DataScienceDataRoomV14 upgrade_data_science_data_room_v13_to_v14(DataScienceDataRoomV13 room);

}  // namespace tessel::data_science::v13
