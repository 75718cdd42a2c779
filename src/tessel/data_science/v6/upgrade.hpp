#pragma once

#include "tessel/data_science/v6/documents.hpp"
#include "tessel/data_science/v7/documents.hpp"

namespace tessel::data_science::v6 {

// Every value, node and commit moved across unchanged.
v7::DataScienceDataRoomV7 upgrade_data_science_data_room_v6_to_v7(DataScienceDataRoomV6 room);

}  // namespace tessel::data_science::v6
