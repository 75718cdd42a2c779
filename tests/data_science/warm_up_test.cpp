#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tessel/data_science/shared/dispatch.hpp"
#include "tessel/data_science/shared/documents.hpp"
#include "tessel/data_science/shared/warm_up.hpp"

namespace tessel::test {
namespace {

namespace ds = tessel::data_science;

TEST(DataScienceWarmUp, TakesTheNewestVersionOfEachNodeFamily) {
  EXPECT_THAT(ds::warm_up_versions(), ::testing::ElementsAre(5, 8, 16));
}

// The warm-up lets every failure go, so a room that no longer reads or compiles would go unnoticed but here.
TEST(DataScienceWarmUp, EachRoomCompilesWithATableASqlComputationAndTheirParticipants) {
  for (int version : ds::warm_up_versions()) {
    SCOPED_TRACE(version);
    tessel::proto::BlockStorage data_room;
    const auto output = ds::compile_data_science_data_room_versioned(
        ds::deserialize_data_science_data_room(ds::warm_up_room(version)), data_room);
    EXPECT_EQ(output.high_level.rfind("{\"v" + std::to_string(version) + "\":", 0), 0u);
    for (const char* id : {"\"t\"", "\"q\"", "owner@x.org", "analyst@x.org"}) {
      EXPECT_NE(output.high_level.find(id), std::string::npos) << id;
    }
    EXPECT_GT(data_room.bytes().size(), 1000u);
  }
}

}  // namespace
}  // namespace tessel::test
