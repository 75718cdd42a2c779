/*
 * Supplies the closing parts that both room compilers share. A compiler appends the permissions
 * made here to those of its datasets, passes the whole list on to become the publisher's user
 * permission, and finally hands over its elements to be wrapped as the room.
 */
#include "tessel/data_lab/room/publisher_room.hpp"

#include <utility>

#include "tessel/feature/compute_permissions.hpp"
#include "tessel/feature/data_lab_node.hpp"
#include "tessel/feature/room_elements.hpp"

namespace tessel::data_lab {

std::vector<messages::Permission> statistics_and_room_permissions(
    const std::optional<std::string>& environment_report) {
  const std::string statistics = feature::data_lab_node_name(feature::DataLabNode::Statistics, false);
  std::vector<messages::Permission> permissions = {feature::new_execute_compute_permission(statistics),
                                                   feature::new_retrieve_compute_result_permission(statistics)};
  // Without a report the list holds 2 + 3 = 5 permissions, with one 2 + 2 + 3 = 7. The report's
  // pair goes between the statistics and the room-wide grants, which stay last.
  if (environment_report) {
    permissions.push_back(feature::new_execute_compute_permission(*environment_report));
    permissions.push_back(feature::new_retrieve_compute_result_permission(*environment_report));
  }
  permissions.emplace_back().permission = messages::UpdateDataRoomStatusPermission{};
  permissions.emplace_back().permission = messages::RetrieveDataRoomPermission{};
  permissions.emplace_back().permission = messages::RetrieveAuditLogPermission{};
  return permissions;
}

messages::ConfigurationElement publisher_permission_element(const std::string& email,
                                                            std::vector<messages::Permission> permissions) {
  // The email goes into the element's id as well as the user's identity, so a different publisher
  // also means a different element id.
  return feature::user_permission_element("permission_publisher_" + email, email, std::move(permissions));
}

messages::DataRoom data_lab_room(const std::string& id, const std::string& name,
                                 std::vector<messages::ConfigurationElement> elements) {
  return feature::data_room(id, name, name, feature::governance_protocol(false), std::move(elements));
}

}  // namespace tessel::data_lab
