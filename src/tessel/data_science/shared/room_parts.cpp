/*
 * Builds two independent messages of a room from plain arguments: the configuration element that
 * carries the authentication policies, and the governance protocol chosen by whether the room is
 * interactive.
 */
#include "tessel/data_science/shared/room_parts.hpp"

#include "tessel/data_science/shared/user_permissions.hpp"
#include "tessel/error.hpp"
#include "tessel/util/base64.hpp"

namespace tessel::data_science {

messages::ConfigurationElement authentication_method_element(const std::string& root_certificate_pem,
                                                             const std::optional<std::string>& dcr_secret_id_base64) {
  messages::AuthenticationMethod method{.lumq_pki = messages::PkiPolicy{.root_certificate_pem = root_certificate_pem}};
  if (dcr_secret_id_base64) {
    // An empty string still counts as a given id and is decoded. An id that does not decode
    // throws, so no element is returned with the secret policy quietly left out.
    method.dcr_secret = messages::DcrSecretPolicy{.dcr_secret_id = with_context(
                                                      "Failed to decode dcr secret id: ",
                                                      [&] { return util::base64_decode(*dcr_secret_id_base64); })};
  }
  return {.id = authentication_method_id, .element = std::move(method)};
}

messages::GovernanceProtocol governance_protocol(bool interactive) {
  if (interactive) return {.policy = messages::AffectedDataOwnersApprovePolicy{}};
  return {.policy = messages::StaticDataRoomPolicy{}};
}

}  // namespace tessel::data_science
