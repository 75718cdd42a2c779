/*
 * Writes elements that hold a branch or leaf compute node straight into memory the caller has
 * sized. Lengths come first: direct_element_lengths works from the innermost message outwards,
 * because each length stands before its body, and gives none for an element left to the general
 * codec. write_element_directly then goes from the outside in with those lengths. branch_length
 * and write_branch must cover the same fields, or the lengths written would no longer match the
 * bytes.
 */
#include "tessel/messages/element_writing.hpp"

#include <cstdint>
#include <string>
#include <variant>

#include "tessel/messages/field_writing.hpp"

namespace tessel::messages {
namespace {

// Field numbers, from the messages' tables.
constexpr std::uint32_t element_id = proto::number_of<&ConfigurationElement::id>;
constexpr std::uint32_t element_compute_node = proto::member_number_of<&ConfigurationElement::element, ComputeNode>;
constexpr std::uint32_t node_name = proto::number_of<&ComputeNode::node_name>;
constexpr std::uint32_t node_leaf = proto::member_number_of<&ComputeNode::node, ComputeNodeLeaf>;
constexpr std::uint32_t node_branch = proto::member_number_of<&ComputeNode::node, ComputeNodeBranch>;
constexpr std::uint32_t branch_config = proto::number_of<&ComputeNodeBranch::config>;
constexpr std::uint32_t branch_dependencies = proto::number_of<&ComputeNodeBranch::dependencies>;
constexpr std::uint32_t branch_output_format = proto::number_of<&ComputeNodeBranch::output_format>;
constexpr std::uint32_t branch_protocol = proto::number_of<&ComputeNodeBranch::protocol>;
constexpr std::uint32_t branch_attestation_specification_id =
    proto::number_of<&ComputeNodeBranch::attestation_specification_id>;
constexpr std::uint32_t leaf_is_required = proto::number_of<&ComputeNodeLeaf::is_required>;
constexpr std::uint32_t protocol_version = proto::number_of<&ComputeNodeProtocol::version>;

std::size_t protocol_length(const ComputeNodeProtocol& protocol) {
  return fields::varint_size(protocol_version, protocol.version);
}

std::size_t branch_length(const ComputeNodeBranch& branch) {
  std::size_t length = fields::string_size(branch_config, branch.config);
  // Every dependency is written, an empty one too.
  for (const std::string& dependency : branch.dependencies) {
    length += fields::delimited_size(branch_dependencies, dependency.size());
  }
  length += fields::varint_size(branch_output_format, branch.output_format);
  // An absent protocol adds nothing, while a present one gets its key and length whatever its
  // version.
  if (branch.protocol) length += fields::delimited_size(branch_protocol, protocol_length(*branch.protocol));
  return length + fields::string_size(branch_attestation_specification_id, branch.attestation_specification_id);
}

// The order of these calls is the order of the bytes, and DataRoomEncoder promises the codec's
// bytes, so it must stay the codec's order of fields.
char* write_branch(char* at, const ComputeNodeBranch& branch) {
  at = fields::write_string(at, branch_config, branch.config);
  for (const std::string& dependency : branch.dependencies) {
    at = fields::write_raw(fields::write_delimited_head(at, branch_dependencies, dependency.size()), dependency);
  }
  at = fields::write_varint(at, branch_output_format, branch.output_format);
  if (branch.protocol) {
    at = fields::write_delimited_head(at, branch_protocol, protocol_length(*branch.protocol));
    at = fields::write_varint(at, protocol_version, branch.protocol->version);
  }
  return fields::write_string(at, branch_attestation_specification_id, branch.attestation_specification_id);
}

}  // namespace

std::optional<DirectElementLengths> direct_element_lengths(const ConfigurationElement& element) {
  const auto* node = std::get_if<ComputeNode>(&element.element);
  // Nothing here measures or writes rate_limiting, so a node that has it must go to the codec, or
  // the field would be lost.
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
  // Each level adds the head of the one inside. With one-byte keys and lengths, a kind of 50 bytes
  // and a name of 4 give a node of 6 + 52 = 58, and an id of 3 then gives an element of 5 + 60 =
  // 65.
  lengths.node = fields::string_size(node_name, node->node_name) + fields::delimited_size(kind_member, lengths.kind);
  lengths.element =
      fields::string_size(element_id, element.id) + fields::delimited_size(element_compute_node, lengths.node);
  return lengths;
}

// `lengths` must come from direct_element_lengths for this same element, unchanged since. Returns
// the end of what was written, which DataRoomEncoder checks against the measured length.
char* write_element_directly(char* at, const ConfigurationElement& element, const DirectElementLengths& lengths) {
  const auto& node = std::get<ComputeNode>(element.element);
  at = fields::write_string(at, element_id, element.id);
  at = fields::write_delimited_head(at, element_compute_node, lengths.node);
  at = fields::write_string(at, node_name, node.node_name);
  if (const auto* branch = std::get_if<ComputeNodeBranch>(&node.node)) {
    return write_branch(fields::write_delimited_head(at, node_branch, lengths.kind), *branch);
  }
  // Only a leaf is left here, since lengths are given for no third kind.
  at = fields::write_delimited_head(at, node_leaf, lengths.kind);
  return fields::write_varint(at, leaf_is_required, std::get<ComputeNodeLeaf>(node.node).is_required);
}

}  // namespace tessel::messages
