#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v6.
namespace tessel::data_science::v6 {

using DataScienceDataRoomConfigurationV6 = RoomConfiguration<6>;
using InteractiveDataScienceDataRoomV6 = InteractiveRoom<6>;
using DataScienceCommitV6 = Commit<6>;
using DataScienceDataRoomV6 = Room<6>;

}  // namespace tessel::data_science::v6
