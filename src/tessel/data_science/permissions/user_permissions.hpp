#pragma once

#include <string>
#include <vector>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/messages/user_permission.hpp"

// What every participant of a data science room may do, before the permissions that its
// roles give it.
namespace tessel::data_science {

// In this order: RetrieveDataRoomStatus, RetrieveAuditLog, RetrieveDataRoom,
// RetrievePublishedDatasets, DryRun, CasAuxiliaryState, ReadAuxiliaryState; then
// ExecuteDevelopmentCompute when development is enabled; then GenerateMergeSignature and
// MergeConfigurationCommit when the room is interactive.
std::vector<messages::Permission> build_base_user_permissions(bool enable_development, bool interactive);

// The id of the user permission element of `user`: "participant_<user>".
std::string participant_element_id(const std::string& user);

// The element "participant_<user>": a UserPermission for `user` with `permissions` in
// their order, under the room's authentication method.
messages::ConfigurationElement user_permission_element(const std::string& user,
                                                       std::vector<messages::Permission> permissions);

}  // namespace tessel::data_science
