#include "tessel/messages/user_permission_writing.hpp"

#include <algorithm>
#include <stdexcept>

#include "tessel/messages/field_writing.hpp"

namespace tessel::messages {
namespace {

// Fields of UserPermission and of the permission kinds that name a node, from the messages' tables.
constexpr std::uint32_t email_field = proto::number_of<&UserPermission::email>;
constexpr std::uint32_t permissions_field = proto::number_of<&UserPermission::permissions>;
constexpr std::uint32_t authentication_method_field = proto::number_of<&UserPermission::authentication_method_id>;
constexpr std::uint32_t name_field = proto::number_of<&ExecuteComputePermission::compute_node_id>;
static_assert(name_field == proto::number_of<&RetrieveComputeResultPermission::compute_node_id> &&
                  name_field == proto::number_of<&LeafCrudPermission::leaf_node_id>,
              "every kind that names a node holds its name in one field");
// The member number of each kind of permission, by the index of its alternative.
constexpr auto permission_members = proto::member_numbers_of<&Permission::permission>;
// The longest name of a permission whose lengths all take one byte (that of the permission is the name's and 4 more).
constexpr std::size_t short_name = 127 - 4;

// The node a permission names, empty for the kinds that name none.
std::string_view permission_name(const Permission& permission) {
  if (const auto* execute = std::get_if<ExecuteComputePermission>(&permission.permission)) {
    return execute->compute_node_id;
  }
  if (const auto* retrieve = std::get_if<RetrieveComputeResultPermission>(&permission.permission)) {
    return retrieve->compute_node_id;
  }
  if (const auto* leaf = std::get_if<LeafCrudPermission>(&permission.permission)) return leaf->leaf_node_id;
  return {};
}

// Whether every key and length of the permission takes one byte: the permission's, its member's and the name's.
// Most permissions are such.
bool has_short_framing(std::uint32_t member, std::size_t name) {
  return member != 0 && member < 16 && name != 0 && name <= short_name;
}

// The bytes of permission `parts` in the list of a UserPermission: member `member` holding field 1, the name, which
// is left out when empty; no member at all when `member` is 0.
std::size_t permission_size(const PermissionParts& parts) {
  const std::size_t name = parts.base_size + parts.suffix_size;
  if (has_short_framing(parts.member, name)) return 6 + name;
  const std::size_t kind = name == 0 ? 0 : fields::delimited_size(name_field, name);
  const std::size_t body = parts.member == 0 ? 0 : fields::delimited_size(parts.member, kind);
  return fields::delimited_size(permissions_field, body);
}

char* write_permission(char* at, const PermissionParts& parts) {
  const std::uint32_t member = parts.member;
  const std::size_t name = parts.base_size + parts.suffix_size;
  if (has_short_framing(member, name)) {
    at[0] = static_cast<char>(fields::length_delimited_key(permissions_field));
    at[1] = static_cast<char>(name + 4);
    at[2] = static_cast<char>(fields::length_delimited_key(member));
    at[3] = static_cast<char>(name + 2);
    at[4] = static_cast<char>(fields::length_delimited_key(name_field));
    at[5] = static_cast<char>(name);
    return fields::write_raw(fields::write_raw(at + 6, parts.base()), parts.suffix());
  }
  const std::size_t kind = name == 0 ? 0 : fields::delimited_size(name_field, name);
  const std::size_t body = member == 0 ? 0 : fields::delimited_size(member, kind);
  at = fields::write_delimited_head(at, permissions_field, body);
  if (member == 0) return at;
  at = fields::write_delimited_head(at, member, kind);
  if (name == 0) return at;
  return fields::write_raw(fields::write_raw(fields::write_delimited_head(at, name_field, name), parts.base()),
                           parts.suffix());
}

}  // namespace

PermissionParts PermissionParts::of(const Permission& permission) {
  const std::string_view name = permission_name(permission);
  static_assert(std::ranges::max(permission_members) <= 0xffff);
  return {name.data(), nullptr, base_size_of(name), 0,
          static_cast<std::uint16_t>(permission_members[permission.permission.index()])};
}

void PermissionParts::throw_long_base() { throw std::length_error("permission name too long"); }

std::size_t shared_user_permission_length(std::span<const PermissionParts> permissions,
                                          std::string_view authentication_method_id) {
  std::size_t length = fields::string_size(authentication_method_field, authentication_method_id);
  for (const PermissionParts& parts : permissions) length += permission_size(parts);
  return length;
}

std::size_t user_permission_length(std::string_view email, std::size_t shared_length) {
  return fields::string_size(email_field, email) + shared_length;
}

std::size_t user_permission_length(std::string_view email, std::span<const PermissionParts> permissions,
                                   std::string_view authentication_method_id) {
  return user_permission_length(email, shared_user_permission_length(permissions, authentication_method_id));
}

char* write_user_permission(char* at, std::string_view email, std::span<const PermissionParts> permissions,
                            std::string_view authentication_method_id) {
  at = fields::write_string(at, email_field, email);
  for (const PermissionParts& parts : permissions) at = write_permission(at, parts);
  return fields::write_string(at, authentication_method_field, authentication_method_id);
}

}  // namespace tessel::messages
