#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v12.
namespace tessel::data_science::v12 {

using DataScienceDataRoomConfigurationV12 = RoomConfiguration<12>;
using InteractiveDataScienceDataRoomV12 = InteractiveRoom<12>;
using DataScienceCommitV12 = Commit<12>;
using DataScienceDataRoomV12 = Room<12>;

}  // namespace tessel::data_science::v12
