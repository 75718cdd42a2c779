#include "tessel/data_science/shared/upgrade.hpp"

#include <utility>
#include <variant>

#include "tessel/data_science/v12/upgrade.hpp"
#include "tessel/data_science/v13/upgrade.hpp"
#include "tessel/data_science/v14/upgrade.hpp"
#include "tessel/data_science/v15/upgrade.hpp"
#include "tessel/data_science/v4/upgrade.hpp"
#include "tessel/data_science/v5/upgrade.hpp"
#include "tessel/data_science/v6/upgrade.hpp"
#include "tessel/data_science/v7/upgrade.hpp"
#include "tessel/data_science/v8/upgrade.hpp"
#include "tessel/data_science/v9/upgrade.hpp"

namespace tessel::data_science {
namespace {

// The step of each version below the latest.
Room<5> next_version(Room<4> room) { return v4::upgrade_data_science_data_room_v4_to_v5(std::move(room)); }
Room<6> next_version(Room<5> room) { return v5::upgrade_data_science_data_room_v5_to_v6(std::move(room)); }
Room<7> next_version(Room<6> room) { return v6::upgrade_data_science_data_room_v6_to_v7(std::move(room)); }
Room<8> next_version(Room<7> room) { return v7::upgrade_data_science_data_room_v7_to_v8(std::move(room)); }
Room<9> next_version(Room<8> room) { return v8::upgrade_data_science_data_room_v8_to_v9(std::move(room)); }
Room<10> next_version(Room<9> room) { return v9::upgrade_data_science_data_room_v9_to_v12<9>(std::move(room)); }
Room<11> next_version(Room<10> room) { return v9::upgrade_data_science_data_room_v9_to_v12<10>(std::move(room)); }
Room<12> next_version(Room<11> room) { return v9::upgrade_data_science_data_room_v9_to_v12<11>(std::move(room)); }
Room<13> next_version(Room<12> room) { return v12::upgrade_data_science_data_room_v12_to_v13(std::move(room)); }
Room<14> next_version(Room<13> room) { return v13::upgrade_data_science_data_room_v13_to_v14(std::move(room)); }
Room<15> next_version(Room<14> room) { return v14::upgrade_data_science_data_room_v14_to_v15(std::move(room)); }
Room<16> next_version(Room<15> room) { return v15::upgrade_data_science_data_room_v15_to_v16(std::move(room)); }

}  // namespace

DataScienceDataRoom upgrade_data_science_data_room_to_latest_versioned(DataScienceDataRoom room) {
  while (room.version() != latest_version) {
    room = std::visit(
        [](auto& document) -> DataScienceDataRoom {
          if constexpr (requires { next_version(std::move(document)); }) {
            return next_version(std::move(document));
          } else {
            return std::move(document);
          }
        },
        room);
  }
  return room;
}

}  // namespace tessel::data_science
