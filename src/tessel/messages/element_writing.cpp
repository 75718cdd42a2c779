#include "tessel/messages/element_writing.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tessel/messages/field_writing.hpp"

namespace tessel::messages {
namespace {

// Field numbers: of ConfigurationElement, of ComputeNode, of ComputeNodeBranch, of ComputeNodeLeaf and of
// ComputeNodeProtocol.
constexpr std::uint32_t element_id = 1, element_compute_node = 2, element_user_permission = 4;
constexpr std::uint32_t node_name = 1, node_leaf = 2, node_branch = 3;
constexpr std::uint32_t branch_config = 1, branch_dependencies = 2, branch_output_format = 3, branch_protocol = 4,
                        branch_attestation_specification_id = 5;
constexpr std::uint32_t leaf_is_required = 1;
constexpr std::uint32_t protocol_version = 1;
// Of UserPermission; a permission's kind is the oneof member of the number of its place in the variant, and the kinds
// that name a node hold it as field 1.
constexpr std::uint32_t user_email = 1, user_permissions = 2, user_authentication_method_id = 3;
constexpr std::uint32_t permission_target_field = 1;

// An int32 is written sign-extended to 64 bits.
std::uint64_t wide(ComputeNodeOutputFormat format) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(format)));
}

std::size_t protocol_length(const ComputeNodeProtocol& protocol) {
  return fields::varint_size(protocol_version, protocol.version);
}

std::size_t branch_length(const ComputeNodeBranch& branch) {
  std::size_t length = fields::string_size(branch_config, branch.config);
  // Every dependency is written, an empty one too.
  for (const std::string& dependency : branch.dependencies) {
    length += fields::delimited_size(branch_dependencies, dependency.size());
  }
  length += fields::varint_size(branch_output_format, wide(branch.output_format));
  if (branch.protocol) length += fields::delimited_size(branch_protocol, protocol_length(*branch.protocol));
  return length + fields::string_size(branch_attestation_specification_id, branch.attestation_specification_id);
}

char* write_branch(char* at, const ComputeNodeBranch& branch) {
  at = fields::write_string(at, branch_config, branch.config);
  for (const std::string& dependency : branch.dependencies) {
    at = fields::write_raw(fields::write_delimited_head(at, branch_dependencies, dependency.size()), dependency);
  }
  at = fields::write_varint(at, branch_output_format, wide(branch.output_format));
  if (branch.protocol) {
    at = fields::write_delimited_head(at, branch_protocol, protocol_length(*branch.protocol));
    at = fields::write_varint(at, protocol_version, branch.protocol->version);
  }
  return fields::write_string(at, branch_attestation_specification_id, branch.attestation_specification_id);
}

// The node a permission names, empty for the kinds that name none.
std::string_view permission_target(const Permission& permission) {
  if (const auto* execute = std::get_if<ExecuteComputePermission>(&permission.permission)) {
    return execute->compute_node_id;
  }
  if (const auto* retrieve = std::get_if<RetrieveComputeResultPermission>(&permission.permission)) {
    return retrieve->compute_node_id;
  }
  if (const auto* leaf = std::get_if<LeafCrudPermission>(&permission.permission)) return leaf->leaf_node_id;
  return {};
}

// The body of a Permission: its kind's member holding the target, or nothing when no kind is set.
std::size_t permission_length(const Permission& permission) {
  const std::size_t kind = permission.permission.index();
  if (kind == 0) return 0;
  return fields::delimited_size(static_cast<std::uint32_t>(kind),
                                fields::string_size(permission_target_field, permission_target(permission)));
}

std::size_t user_permission_length(const UserPermission& user) {
  std::size_t length = fields::string_size(user_email, user.email);
  for (const Permission& permission : user.permissions) {
    length += fields::delimited_size(user_permissions, permission_length(permission));
  }
  return length + fields::string_size(user_authentication_method_id, user.authentication_method_id);
}

char* write_user_permission(char* at, const UserPermission& user) {
  at = fields::write_string(at, user_email, user.email);
  for (const Permission& permission : user.permissions) {
    at = fields::write_delimited_head(at, user_permissions, permission_length(permission));
    const std::size_t kind = permission.permission.index();
    if (kind == 0) continue;
    const std::string_view target = permission_target(permission);
    at = fields::write_delimited_head(at, static_cast<std::uint32_t>(kind),
                                      fields::string_size(permission_target_field, target));
    at = fields::write_string(at, permission_target_field, target);
  }
  return fields::write_string(at, user_authentication_method_id, user.authentication_method_id);
}

}  // namespace

std::optional<DirectElementLengths> direct_element_lengths(const ConfigurationElement& element) {
  if (const auto* user = std::get_if<UserPermission>(&element.element)) {
    const std::size_t member = user_permission_length(*user);
    return DirectElementLengths{.element = fields::string_size(element_id, element.id) +
                                           fields::delimited_size(element_user_permission, member),
                                .member = member};
  }
  const auto* node = std::get_if<ComputeNode>(&element.element);
  if (node == nullptr || node->rate_limiting) return std::nullopt;
  DirectElementLengths lengths;
  std::uint32_t kind_member = 0;
  if (const auto* branch = std::get_if<ComputeNodeBranch>(&node->node)) {
    lengths.kind = branch_length(*branch);
    kind_member = node_branch;
  } else if (const auto* leaf = std::get_if<ComputeNodeLeaf>(&node->node)) {
    lengths.kind = fields::varint_size(leaf_is_required, leaf->is_required);
    kind_member = node_leaf;
  } else {
    return std::nullopt;
  }
  lengths.member = fields::string_size(node_name, node->node_name) + fields::delimited_size(kind_member, lengths.kind);
  lengths.element =
      fields::string_size(element_id, element.id) + fields::delimited_size(element_compute_node, lengths.member);
  return lengths;
}

char* write_element_directly(char* at, const ConfigurationElement& element, const DirectElementLengths& lengths) {
  at = fields::write_string(at, element_id, element.id);
  if (const auto* user = std::get_if<UserPermission>(&element.element)) {
    return write_user_permission(fields::write_delimited_head(at, element_user_permission, lengths.member), *user);
  }
  const auto& node = std::get<ComputeNode>(element.element);
  at = fields::write_delimited_head(at, element_compute_node, lengths.member);
  at = fields::write_string(at, node_name, node.node_name);
  if (const auto* branch = std::get_if<ComputeNodeBranch>(&node.node)) {
    return write_branch(fields::write_delimited_head(at, node_branch, lengths.kind), *branch);
  }
  at = fields::write_delimited_head(at, node_leaf, lengths.kind);
  return fields::write_varint(at, leaf_is_required, std::get<ComputeNodeLeaf>(node.node).is_required);
}

}  // namespace tessel::messages
