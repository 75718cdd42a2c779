#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v9.
namespace tessel::data_science::v9 {

using DataScienceDataRoomConfigurationV9 = RoomConfiguration<9>;
using InteractiveDataScienceDataRoomV9 = InteractiveRoom<9>;
using DataScienceCommitV9 = Commit<9>;
using DataScienceDataRoomV9 = Room<9>;

}  // namespace tessel::data_science::v9
