#pragma once

#include "tessel/data_science/v7/documents.hpp"
#include "tessel/data_science/v8/documents.hpp"

namespace tessel::data_science::v7 {

// Every value moved across; `enableForceSparkValidation` false.
v8::DataScienceDataRoomV8 upgrade_data_science_data_room_v7_to_v8(DataScienceDataRoomV7 room);

}  // namespace tessel::data_science::v7
