#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v8.
namespace tessel::data_science::v8 {

using DataScienceDataRoomConfigurationV8 = RoomConfiguration<8>;
using InteractiveDataScienceDataRoomV8 = InteractiveRoom<8>;
using DataScienceCommitV8 = Commit<8>;
using DataScienceDataRoomV8 = Room<8>;

}  // namespace tessel::data_science::v8
