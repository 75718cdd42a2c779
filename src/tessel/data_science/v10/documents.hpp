#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v10.
namespace tessel::data_science::v10 {

using DataScienceDataRoomConfigurationV10 = RoomConfiguration<10>;
using InteractiveDataScienceDataRoomV10 = InteractiveRoom<10>;
using DataScienceCommitV10 = Commit<10>;
using DataScienceDataRoomV10 = Room<10>;

}  // namespace tessel::data_science::v10
