#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessel/messages/user_permission.hpp"

namespace tessel::messages {

// The encoding of a UserPermission written permission by permission, for a participant of many permissions: the
// names of the permissions are written straight from their parts, with no Permission message made for each. The
// bytes are those the codec writes for the UserPermission holding the same permissions.
class UserPermissionWriter {
 public:
  // Starts the permission of `email`, with room for about `expected` permissions.
  UserPermissionWriter(std::string_view email, std::size_t expected);

  void add(const Permission& permission);
  // A permission of kind `Kind`, one that names a node, naming `base` followed by `suffix`.
  template <class Kind>
  void add_named(std::string_view base, std::string_view suffix) {
    add_member(member_of<Kind>, base, suffix);
  }
  // A permission of kind `Kind`, one that names nothing.
  template <class Kind>
  void add_unnamed() {
    add_member(member_of<Kind>, {}, {});
  }

  // The body of the UserPermission: what was added, then `authentication_method_id`.
  std::string finish(std::string_view authentication_method_id) &&;

 private:
  // The oneof member that holds a permission of kind `Kind`.
  template <class Kind>
  static constexpr std::uint32_t member_of = proto::member_number_of<&Permission::permission, Kind>;

  // Member `member` holding field 1, `base` + `suffix`, which is left out when empty; no member at all when `member`
  // is 0.
  void add_member(std::uint32_t member, std::string_view base, std::string_view suffix);

  std::string bytes_;
};

}  // namespace tessel::messages
