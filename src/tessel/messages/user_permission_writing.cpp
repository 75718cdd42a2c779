#include "tessel/messages/user_permission_writing.hpp"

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
// The bytes a permission is expected to take: its framing and a name of about 24 bytes.
constexpr std::size_t expected_permission_size = 32;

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

}  // namespace

UserPermissionWriter::UserPermissionWriter(std::string_view email, std::size_t expected) {
  bytes_.reserve(fields::string_size(email_field, email) + expected * expected_permission_size);
  bytes_.resize(fields::string_size(email_field, email));
  fields::write_string(bytes_.data(), email_field, email);
}

void UserPermissionWriter::add(const Permission& permission) {
  add_member(permission_members[permission.permission.index()], permission_name(permission), {});
}

void UserPermissionWriter::add_member(std::uint32_t member, std::string_view base, std::string_view suffix) {
  const std::size_t name = base.size() + suffix.size();
  if (member != 0 && member < 16 && name != 0 && name <= short_name) {
    // Every key and length takes one byte: the permission, its member, the name.
    const std::size_t start = bytes_.size();
    const std::size_t size = start + 6 + name;
    bytes_.resize_and_overwrite(size, [&](char* data, std::size_t) {
      char* at = data + start;
      at[0] = static_cast<char>(fields::length_delimited_key(permissions_field));
      at[1] = static_cast<char>(name + 4);
      at[2] = static_cast<char>(fields::length_delimited_key(member));
      at[3] = static_cast<char>(name + 2);
      at[4] = static_cast<char>(fields::length_delimited_key(name_field));
      at[5] = static_cast<char>(name);
      fields::write_raw(fields::write_raw(at + 6, base), suffix);
      return size;
    });
    return;
  }
  const std::size_t kind = name == 0 ? 0 : fields::delimited_size(name_field, name);
  const std::size_t body = member == 0 ? 0 : fields::delimited_size(member, kind);
  const std::size_t start = bytes_.size();
  const std::size_t size = start + fields::delimited_size(permissions_field, body);
  bytes_.resize_and_overwrite(size, [&](char* data, std::size_t) {
    char* at = fields::write_delimited_head(data + start, permissions_field, body);
    if (member != 0) {
      at = fields::write_delimited_head(at, member, kind);
      if (name != 0)
        fields::write_raw(fields::write_raw(fields::write_delimited_head(at, name_field, name), base), suffix);
    }
    return size;
  });
}

std::string UserPermissionWriter::finish(std::string_view authentication_method_id) && {
  const std::size_t start = bytes_.size();
  const std::size_t size = start + fields::string_size(authentication_method_field, authentication_method_id);
  bytes_.resize_and_overwrite(size, [&](char* data, std::size_t) {
    fields::write_string(data + start, authentication_method_field, authentication_method_id);
    return size;
  });
  return std::move(bytes_);
}

}  // namespace tessel::messages
