/*
 * Builds the parts of a data room message and puts them together. User permissions refer to the
 * authentication method by its fixed id, not by holding it, so a caller passes both kinds of
 * element to `data_room`, which takes the list as given and in its order.
 */
#include "tessel/feature/room_elements.hpp"

#include <utility>

#include "tessel/error.hpp"
#include "tessel/util/base64.hpp"

namespace tessel::feature {

messages::ConfigurationElement authentication_method_element(const std::string& root_certificate_pem,
                                                             const std::optional<std::string>& dcr_secret_id_base64) {
  messages::AuthenticationMethod method{.lumq_pki = messages::PkiPolicy{.root_certificate_pem = root_certificate_pem}};
  // Tests presence, not content: an empty string is still decoded and sets a policy, while
  // `nullopt` leaves `dcr_secret` as it was initialized.
  if (dcr_secret_id_base64) {
    method.dcr_secret =
        messages::DcrSecretPolicy{.dcr_secret_id = with_context("Failed to decode dcr secret id: ", [&] {
                                    return util::base64_decode(*dcr_secret_id_base64);
                                  })};
  }
  return {.id = std::string(authentication_method_id), .element = std::move(method)};
}

messages::ConfigurationElement user_permission_element(std::string id, const std::string& email,
                                                       std::vector<messages::Permission> permissions) {
  // The id comes from the same constant as the authentication element's own id; if the two
  // differed, the permission would name an element the room doesn't hold.
  return {.id = std::move(id),
          .element = messages::UserPermission{.email = email,
                                              .permissions = std::move(permissions),
                                              .authentication_method_id = std::string(authentication_method_id)}};
}

messages::GovernanceProtocol governance_protocol(bool interactive) {
  // The policy type alone carries the choice; neither policy is given any field here.
  if (interactive) return {.policy = messages::AffectedDataOwnersApprovePolicy{}};
  return {.policy = messages::StaticDataRoomPolicy{}};
}

messages::DataRoom data_room(std::string id, std::string name, std::string description,
                             messages::GovernanceProtocol governance,
                             std::vector<messages::ConfigurationElement> elements) {
  // The strings, governance and elements are taken by value and moved on, so a caller that moves
  // its arguments in avoids copying the element list.
  return {.id = std::move(id),
          .name = std::move(name),
          .description = std::move(description),
          .governance_protocol = std::move(governance),
          .initial_configuration = messages::DataRoomConfiguration{.elements = std::move(elements)}};
}

}  // namespace tessel::feature
