#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/user_permission.hpp"

// The elements every family's room has alike: its one authentication method, the user
// permissions under it, and the room around the configuration.
namespace tessel::feature {

// The id of a room's one authentication method element.
inline constexpr std::string_view authentication_method_id = "authentication_method";

// The element "authentication_method": the root certificate as the lumq PKI policy, and the
// Base64-decoded DCR secret id when one is given. Throws CompileError "Failed to decode dcr
// secret id: " + the decoder's text.
messages::ConfigurationElement authentication_method_element(
    const std::string& root_certificate_pem, const std::optional<std::string>& dcr_secret_id_base64 = std::nullopt);

// The element `id`: a UserPermission for `email` with `permissions` in their order, under the
// room's authentication method.
messages::ConfigurationElement user_permission_element(std::string id, const std::string& email,
                                                       std::vector<messages::Permission> permissions);

// StaticDataRoomPolicy for a static room, AffectedDataOwnersApprovePolicy for an interactive one.
messages::GovernanceProtocol governance_protocol(bool interactive);

// The room `id` of `elements`, named `name` and described by `description`.
messages::DataRoom data_room(std::string id, std::string name, std::string description,
                             messages::GovernanceProtocol governance,
                             std::vector<messages::ConfigurationElement> elements);

}  // namespace tessel::feature
