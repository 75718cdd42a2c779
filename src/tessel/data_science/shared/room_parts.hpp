#pragma once

#include <optional>
#include <string>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/data_room.hpp"

// The parts of a compiled room that every version builds alike.
namespace tessel::data_science {

// The element "authentication_method": the root certificate as the lumq PKI policy, and
// the Base64-decoded DCR secret id when one is given. Throws CompileError "Failed to
// decode dcr secret id: " + the decoder's text.
messages::ConfigurationElement authentication_method_element(const std::string& root_certificate_pem,
                                                             const std::optional<std::string>& dcr_secret_id_base64);

// StaticDataRoomPolicy for a static room, AffectedDataOwnersApprovePolicy for an
// interactive one.
messages::GovernanceProtocol governance_protocol(bool interactive);

}  // namespace tessel::data_science
