/*
 * Makes the permissions that a participant starts with and wraps a finished list in the
 * configuration element that carries it; permissions that come from roles are appended between the
 * two calls.
 */
#include "tessel/data_science/permissions/user_permissions.hpp"

#include <string>
#include <utility>

#include "tessel/feature/room_elements.hpp"

namespace tessel::data_science {

std::vector<messages::Permission> build_base_user_permissions(bool enable_development, bool interactive) {
  using namespace messages;
  // These seven do not depend on the flags: with both off the list ends here, with both on it has
  // ten entries.
  std::vector<Permission> permissions = {
      {RetrieveDataRoomStatusPermission{}},    {RetrieveAuditLogPermission{}}, {RetrieveDataRoomPermission{}},
      {RetrievePublishedDatasetsPermission{}}, {DryRunPermission{}},           {CasAuxiliaryStatePermission{}},
      {ReadAuxiliaryStatePermission{}},
  };
  if (enable_development) permissions.push_back({ExecuteDevelopmentComputePermission{}});
  if (interactive) {
    permissions.push_back({GenerateMergeSignaturePermission{}});
    permissions.push_back({MergeConfigurationCommitPermission{}});
  }
  return permissions;
}

// The user is appended as given, so "ann" becomes "participant_ann" and different users get
// different ids.
std::string participant_element_id(const std::string& user) { return "participant_" + user; }

messages::ConfigurationElement user_permission_element(const std::string& user,
                                                       std::vector<messages::Permission> permissions) {
  // The list is taken over in its order, with nothing sorted or merged.
  return {
      .id = participant_element_id(user),
      .element = messages::UserPermission{.email = user,
                                          .permissions = std::move(permissions),
                                          .authentication_method_id = std::string(feature::authentication_method_id)}};
}

}  // namespace tessel::data_science
