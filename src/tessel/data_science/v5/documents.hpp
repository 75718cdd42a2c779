#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v5.
namespace tessel::data_science::v5 {

using DataScienceDataRoomConfigurationV5 = RoomConfiguration<5>;
using InteractiveDataScienceDataRoomV5 = InteractiveRoom<5>;
using DataScienceCommitV5 = Commit<5>;
using DataScienceDataRoomV5 = Room<5>;

}  // namespace tessel::data_science::v5
