#pragma once

#include "tessel/data_science/shared/room.hpp"

// The documents of data science version v13.
namespace tessel::data_science::v13 {

using DataScienceDataRoomConfigurationV13 = RoomConfiguration<13>;
using InteractiveDataScienceDataRoomV13 = InteractiveRoom<13>;
using DataScienceCommitV13 = Commit<13>;
using DataScienceDataRoomV13 = Room<13>;

}  // namespace tessel::data_science::v13
