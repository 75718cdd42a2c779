/*
 * Supplies the parts of a data room that concern its publisher and its outer shell. A caller
 * gathers permissions, wraps them in a permission element for the publisher's email, adds the
 * element holding the root certificate, and passes the elements to the function that assembles the
 * room. The permission element refers to the authentication element by id, so a room needs both.
 */
#include "tessel/data_lab/compiler/publisher_room.hpp"

#include <string_view>
#include <utility>

#include "tessel/feature/compute_permissions.hpp"
#include "tessel/feature/data_lab_node.hpp"

namespace tessel::data_lab {
namespace {

// Shared by the element that defines the method and the permission that refers to it; the two must
// stay equal.
constexpr std::string_view authentication_method_id = "authentication_method";

}  // namespace

std::vector<messages::Permission> statistics_and_room_permissions(
    const std::optional<std::string>& environment_report) {
  // Execute and retrieve are granted in pairs on the same node name, first for the statistics node
  // and then, if given, for the environment report.
  const std::string statistics = feature::data_lab_node_name(feature::DataLabNode::Statistics, false);
  std::vector<messages::Permission> permissions = {feature::new_execute_compute_permission(statistics),
                                                   feature::new_retrieve_compute_result_permission(statistics)};
  if (environment_report) {
    permissions.push_back(feature::new_execute_compute_permission(*environment_report));
    permissions.push_back(feature::new_retrieve_compute_result_permission(*environment_report));
  }
  // These three apply to the room as a whole and are granted with or without a report.
  permissions.emplace_back().permission = messages::UpdateDataRoomStatusPermission{};
  permissions.emplace_back().permission = messages::RetrieveDataRoomPermission{};
  permissions.emplace_back().permission = messages::RetrieveAuditLogPermission{};
  return permissions;
}

messages::ConfigurationElement authentication_method_element(const std::string& root_certificate_pem) {
  return {.id = std::string(authentication_method_id),
          .element = messages::AuthenticationMethod{
              .lumq_pki = messages::PkiPolicy{.root_certificate_pem = root_certificate_pem}}};
}

messages::ConfigurationElement publisher_permission_element(const std::string& email,
                                                            std::vector<messages::Permission> permissions) {
  // The id is derived from the email alone, so two such elements for one email in a room would
  // share an id.
  return {.id = "permission_publisher_" + email,
          .element = messages::UserPermission{.email = email,
                                              .permissions = std::move(permissions),
                                              .authentication_method_id = std::string(authentication_method_id)}};
}

messages::DataRoom data_lab_room(const std::string& id, const std::string& name,
                                 std::vector<messages::ConfigurationElement> elements) {
  // The name doubles as the description, and the elements become the initial configuration in the
  // order given.
  return {.id = id,
          .name = name,
          .description = name,
          .governance_protocol = messages::GovernanceProtocol{.policy = messages::StaticDataRoomPolicy{}},
          .initial_configuration = messages::DataRoomConfiguration{.elements = std::move(elements)}};
}

}  // namespace tessel::data_lab
