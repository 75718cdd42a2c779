#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v14.
namespace tessel::data_science::v14 {

using DataScienceDataRoomConfigurationV14 = RoomConfiguration<14>;
using InteractiveDataScienceDataRoomV14 = InteractiveRoom<14>;
using DataScienceCommitV14 = Commit<14>;
using DataScienceDataRoomV14 = Room<14>;

}  // namespace tessel::data_science::v14
