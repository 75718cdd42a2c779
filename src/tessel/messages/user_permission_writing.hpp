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
  // Viewed texts by their starts and sizes, in 24 bytes: a room's largest element lists tens of thousands of them.
  const char* base_data = nullptr;
  const char* suffix_data = nullptr;
  std::uint32_t base_size = 0;
  std::uint16_t suffix_size = 0;
  std::uint16_t member = 0;

  std::string_view base() const { return {base_data, base_size}; }
  std::string_view suffix() const { return {suffix_data, suffix_size}; }

  // A permission of kind `Kind` naming `base` + `suffix`; of a kind that names nothing when both are empty. The
  // suffix is one of the program's own (below 64 KiB); a base of 4 GiB or more is refused (std::length_error).
  template <class Kind>
  static PermissionParts of(std::string_view base = {}, std::string_view suffix = {}) {
    constexpr std::uint32_t kind = proto::member_number_of<&Permission::permission, Kind>;
    static_assert(kind <= 0xffff);
    return {base.data(), suffix.data(), base_size_of(base), static_cast<std::uint16_t>(suffix.size()), kind};
  }
  // The parts of `permission`, which they view.
  static PermissionParts of(const Permission& permission);
  // The size of a base, refused from 4 GiB on.
  static std::uint32_t base_size_of(std::string_view base) {
    if (base.size() > 0xffffffff) throw_long_base();
    return static_cast<std::uint32_t>(base.size());
  }
  [[noreturn]] static void throw_long_base();
};

// The body of the UserPermission of `email` holding `permissions` in their order under `authentication_method_id`:
// its length, and writing it at `at` (returning its end). The bytes are those the codec writes for the message.
std::size_t user_permission_length(std::string_view email, std::span<const PermissionParts> permissions,
                                   std::string_view authentication_method_id);
// The same length in two steps, for the bodies of many addresses given the same permissions: what all of them
// share (every field but the address), then the body of `email` with that.
std::size_t shared_user_permission_length(std::span<const PermissionParts> permissions,
                                          std::string_view authentication_method_id);
std::size_t user_permission_length(std::string_view email, std::size_t shared_length);
char* write_user_permission(char* at, std::string_view email, std::span<const PermissionParts> permissions,
                            std::string_view authentication_method_id);

}  // namespace tessel::messages
