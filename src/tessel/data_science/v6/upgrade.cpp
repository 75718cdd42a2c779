/*
 * Carries a v5 room over to v6, where nodes belong to family V6. The configuration and the commits
 * have separate converters, but both pass convert_node_v2_to_v6 down, so a node converts alike in
 * either.
 */
#include "tessel/data_science/v6/upgrade.hpp"

#include <utility>

#include "tessel/data_science/upgrade/room_conversion.hpp"

namespace tessel::data_science::v6 {
namespace {

RoomConfiguration<6> convert_configuration(RoomConfiguration<5> from) {
  RoomConfiguration<6> to;
  move_common_configuration(std::move(from), to, convert_node_v2_to_v6);
  // Both flags are assigned explicitly after the common move, which settles their values
  // regardless of the source.
  to.enable_allow_empty_files_in_validation = false;
  to.enable_airlock = false;
  return to;
}

}  // namespace

NodeV6 convert_node_v2_to_v6(NodeV2 node) { return convert_node<6>(std::move(node)); }

Commit<6> convert_commit_v5_to_v6(Commit<5> commit) {
  return convert_commit<6>(std::move(commit), convert_node_v2_to_v6);
}

Room<6> upgrade_data_room_v5_to_v6(Room<5> room) {
  return convert_room<6>(std::move(room), convert_configuration, convert_commit_v5_to_v6);
}

}  // namespace tessel::data_science::v6
