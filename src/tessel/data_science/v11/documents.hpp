#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v11.
namespace tessel::data_science::v11 {

using DataScienceDataRoomConfigurationV11 = RoomConfiguration<11>;
using InteractiveDataScienceDataRoomV11 = InteractiveRoom<11>;
using DataScienceCommitV11 = Commit<11>;
using DataScienceDataRoomV11 = Room<11>;

}  // namespace tessel::data_science::v11
