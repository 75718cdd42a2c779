#include "tessel/data_science/shared/upgrade.hpp"

#include <utility>
#include <variant>

#include "tessel/data_science/shared/room_conversion.hpp"
#include "tessel/data_science/v5/upgrade.hpp"
#include "tessel/data_science/v8/upgrade.hpp"

namespace tessel::data_science {
namespace {

// The steps that change the node family.
Room<6> next_version(Room<5> room) { return v5::upgrade_data_science_data_room_v5_to_v6(std::move(room)); }
Room<9> next_version(Room<8> room) { return v8::upgrade_data_science_data_room_v8_to_v9(std::move(room)); }

// Every other step below the latest moves each value, node and commit across; the switches
// that the next version adds are false.
template <int V>
requires(V < latest_version) Room<V + 1> next_version(Room<V> room) { return move_room<V + 1>(std::move(room)); }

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
