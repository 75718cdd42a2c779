#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v16.
namespace tessel::data_science::v16 {

using DataScienceDataRoomConfigurationV16 = RoomConfiguration<16>;
using InteractiveDataScienceDataRoomV16 = InteractiveRoom<16>;
using DataScienceCommitV16 = Commit<16>;
using DataScienceDataRoomV16 = Room<16>;

}  // namespace tessel::data_science::v16
