/*
 * Compiles each of the warm-up's rooms and checks the result for what it must contain. The list
 * holds one room per row of version_shapes in the same order, then a large one of the latest
 * version, so the index of a room tells its version and its number of tables.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tessel/data_science/dispatch.hpp"
#include "tessel/data_science/documents.hpp"
#include "tessel/data_science/version_shapes.hpp"
#include "tessel/data_science/warm_up.hpp"

namespace tessel::test {
namespace {

namespace ds = tessel::data_science;

// The warm-up lets every failure go, so a room that no longer reads or compiles would go unnoticed but here.
TEST(DataScienceWarmUp, EveryVersionsRoomCompilesWithItsTablesSqlComputationsAndParticipants) {
  const std::vector<std::string> rooms = ds::warm_up_rooms();
  ASSERT_EQ(rooms.size(), ds::version_shapes.size() + 1);
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    const bool large = i + 1 == rooms.size();
    const int version = large ? ds::latest_version : ds::version_shapes.rows[i].version;
    const int tables = large ? 16 : 1;
    SCOPED_TRACE(testing::Message() << "room " << i << " of version " << version);
    tessel::proto::BlockStorage data_room;
    const auto output = ds::compile_data_room_versioned(ds::deserialize_data_room(rooms[i]), data_room);
    EXPECT_EQ(output.high_level.rfind("{\"v" + std::to_string(version) + "\":", 0), 0u);
    for (const char* id : {"owner@x.org", "analyst@x.org"}) EXPECT_NE(output.high_level.find(id), std::string::npos);
    for (int table = 0; table < tables; ++table) {
      // The quotes are part of the search, so that "t1" is not found inside "t10".
      for (const std::string& id : {"\"t" + std::to_string(table) + "\"", "\"q" + std::to_string(table) + "\""}) {
        EXPECT_NE(output.high_level.find(id), std::string::npos) << id;
      }
    }
    // Names count from 0, so t16 in the large room, or t1 in the others, would be a table too
    // many.
    EXPECT_EQ(output.high_level.find("\"t" + std::to_string(tables) + "\""), std::string::npos);
    EXPECT_GT(data_room.bytes().size(), 1000u * tables);
  }
}

}  // namespace
}  // namespace tessel::test
