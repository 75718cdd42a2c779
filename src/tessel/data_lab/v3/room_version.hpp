#pragma once

#include "tessel/data_lab/v0/room_compiler.hpp"

namespace tessel::data_lab {

// The first room with the package archive: its statistics run on Spark over the Parquet copies
// that validation generator v4 writes. v4 and v5 start from it.
inline constexpr DataLabRoomVersion package_statistics_room_v3{
    .users_uniqueness = UsersUniqueness::per_pair,
    .segments_optional = true,
    .validation_generator = 4,
    .statistics_input = StatisticsInput::parquet_file,
    .statistics_script = "data_lab/v3/publisher_data_statistics.py",
    .package_edition = "media_insights_v3"};

// v3's room validated by generator `validation_generator`.
constexpr DataLabRoomVersion package_statistics_room(int validation_generator) {
  DataLabRoomVersion version = package_statistics_room_v3;
  version.validation_generator = validation_generator;
  return version;
}

}  // namespace tessel::data_lab
