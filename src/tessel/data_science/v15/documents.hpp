#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v15.
namespace tessel::data_science::v15 {

using DataScienceDataRoomConfigurationV15 = RoomConfiguration<15>;
using InteractiveDataScienceDataRoomV15 = InteractiveRoom<15>;
using DataScienceCommitV15 = Commit<15>;
using DataScienceDataRoomV15 = Room<15>;

}  // namespace tessel::data_science::v15
