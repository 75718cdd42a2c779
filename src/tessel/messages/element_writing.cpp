#include "tessel/messages/element_writing.hpp"

#include <cstdint>
#include <string>
#include <variant>

#include "tessel/messages/field_writing.hpp"

namespace tessel::messages {
namespace {

// Field numbers: of ConfigurationElement, of ComputeNode, of ComputeNodeBranch, of ComputeNodeLeaf and of
// ComputeNodeProtocol.
constexpr std::uint32_t element_id = 1, element_compute_node = 2;
constexpr std::uint32_t node_name = 1, node_leaf = 2, node_branch = 3;
constexpr std::uint32_t branch_config = 1, branch_dependencies = 2, branch_output_format = 3, branch_protocol = 4,
                        branch_attestation_specification_id = 5;
constexpr std::uint32_t leaf_is_required = 1;
constexpr std::uint32_t protocol_version = 1;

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

}  // namespace

std::optional<DirectElementLengths> direct_element_lengths(const ConfigurationElement& element) {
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
  lengths.node = fields::string_size(node_name, node->node_name) + fields::delimited_size(kind_member, lengths.kind);
  lengths.element =
      fields::string_size(element_id, element.id) + fields::delimited_size(element_compute_node, lengths.node);
  return lengths;
}

char* write_element_directly(char* at, const ConfigurationElement& element, const DirectElementLengths& lengths) {
  const auto& node = std::get<ComputeNode>(element.element);
  at = fields::write_string(at, element_id, element.id);
  at = fields::write_delimited_head(at, element_compute_node, lengths.node);
  at = fields::write_string(at, node_name, node.node_name);
  if (const auto* branch = std::get_if<ComputeNodeBranch>(&node.node)) {
    return write_branch(fields::write_delimited_head(at, node_branch, lengths.kind), *branch);
  }
  at = fields::write_delimited_head(at, node_leaf, lengths.kind);
  return fields::write_varint(at, leaf_is_required, std::get<ComputeNodeLeaf>(node.node).is_required);
}

}  // namespace tessel::messages
