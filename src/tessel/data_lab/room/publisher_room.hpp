#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/feature/room_elements.hpp"
#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/user_permission.hpp"

// What every data lab room ends with: the publisher's permissions on the statistics node and
// on the room, the authentication method, the publisher's user permission and the room itself.
namespace tessel::data_lab {

// Running and reading "publisher_data_statistics" (and then `environment_report`, the report of
// the Python environment the statistics run in, when they run in one), then updating the
// room's status and retrieving the room and its audit log.
std::vector<messages::Permission> statistics_and_room_permissions(
    const std::optional<std::string>& environment_report = std::nullopt);

// "authentication_method": the PKI policy of the data lab's root certificate.
using feature::authentication_method_element;

// "permission_publisher_" + `email`: the publisher, authenticated by "authentication_method".
messages::ConfigurationElement publisher_permission_element(const std::string& email,
                                                            std::vector<messages::Permission> permissions);

// The room of `elements`, named and described by `name`, under the static policy.
messages::DataRoom data_lab_room(const std::string& id, const std::string& name,
                                 std::vector<messages::ConfigurationElement> elements);

}  // namespace tessel::data_lab
