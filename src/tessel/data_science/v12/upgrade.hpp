#pragma once

#include "tessel/data_science/v12/documents.hpp"
#include "tessel/data_science/v13/documents.hpp"

namespace tessel::data_science::v12 {

// Every value, node and commit moved across unchanged.
v13::DataScienceDataRoomV13 upgrade_data_science_data_room_v12_to_v13(DataScienceDataRoomV12 room);

}  // namespace tessel::data_science::v12
