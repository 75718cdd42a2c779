#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tessel/messages/user_permission.hpp"

namespace tessel::messages {

// One permission of a UserPermission by the parts of its name: the oneof member that holds its kind (0 for a
// permission of no kind) and the node it names, `base` followed by `suffix` (both empty for the kinds that name none).
struct PermissionParts {
  std::uint32_t member = 0;
  std::string_view base{};
  std::string_view suffix{};

  // A permission of kind `Kind` naming `base` + `suffix`; of a kind that names nothing when both are empty.
  template <class Kind>
  static PermissionParts of(std::string_view base = {}, std::string_view suffix = {}) {
    return {proto::member_number_of<&Permission::permission, Kind>, base, suffix};
  }
  // The parts of `permission`, which they view.
  static PermissionParts of(const Permission& permission);
};

// The body of the UserPermission of `email` holding `permissions` in their order under `authentication_method_id`:
// its length, and writing it at `at` (returning its end). The bytes are those the codec writes for the message.
std::size_t user_permission_length(std::string_view email, std::span<const PermissionParts> permissions,
                                   std::string_view authentication_method_id);
char* write_user_permission(char* at, std::string_view email, std::span<const PermissionParts> permissions,
                            std::string_view authentication_method_id);

}  // namespace tessel::messages
