#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v4.
namespace tessel::data_science::v4 {

using DataScienceDataRoomConfigurationV4 = RoomConfiguration<4>;
using InteractiveDataScienceDataRoomV4 = InteractiveRoom<4>;
using DataScienceCommitV4 = Commit<4>;
using DataScienceDataRoomV4 = Room<4>;

}  // namespace tessel::data_science::v4
