/*
 * Upgrades v5 rooms to v6, converting their nodes from family V2 to V6. convert_room receives one
 * converter for the configuration and one for commits, and both rely on convert_node_v2_to_v6, so
 * nodes change in the same way in either place.
 */
#include "tessel/data_science/v5/upgrade.hpp"

#include <utility>

#include "tessel/data_science/shared/room_conversion.hpp"

namespace tessel::data_science::v5 {
namespace {

v6::DataScienceDataRoomConfigurationV6 convert_configuration(DataScienceDataRoomConfigurationV5 from) {
  v6::DataScienceDataRoomConfigurationV6 to;
  move_common_configuration(std::move(from), to, convert_node_v2_to_v6);
  // Set after the common fields have moved, so the result is false whatever the v5 room held.
  to.enable_allow_empty_files_in_validation = false;
  to.enable_airlock = false;
  return to;
}

}  // namespace

NodeV6 convert_node_v2_to_v6(NodeV2 node) { return convert_node<6>(std::move(node)); }

v6::DataScienceCommitV6 convert_data_science_commit_v5_to_v6(DataScienceCommitV5 commit) {
  return convert_commit<6>(std::move(commit), convert_node_v2_to_v6);
}

v6::DataScienceDataRoomV6 upgrade_data_science_data_room_v5_to_v6(DataScienceDataRoomV5 room) {
  return convert_room<6>(std::move(room), convert_configuration, convert_data_science_commit_v5_to_v6);
}

}  // namespace tessel::data_science::v5
