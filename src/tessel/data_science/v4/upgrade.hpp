#pragma once

#include "tessel/data_science/v4/documents.hpp"
#include "tessel/data_science/v5/documents.hpp"

namespace tessel::data_science::v4 {

// Every value moved across; `enableAllowEmptyFilesInValidation` false.
v5::DataScienceDataRoomV5 upgrade_data_science_data_room_v4_to_v5(DataScienceDataRoomV4 room);

}  // namespace tessel::data_science::v4
