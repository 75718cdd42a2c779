#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v7.
namespace tessel::data_science::v7 {

using DataScienceDataRoomConfigurationV7 = RoomConfiguration<7>;
using InteractiveDataScienceDataRoomV7 = InteractiveRoom<7>;
using DataScienceCommitV7 = Commit<7>;
using DataScienceDataRoomV7 = Room<7>;

}  // namespace tessel::data_science::v7
