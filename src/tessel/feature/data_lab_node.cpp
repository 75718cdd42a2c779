/*
 * Maps dataset node kinds to names through one table, and raw numbers to kinds. A feature list is
 * first reduced to a choice between the two namings; flag names are matched apart from the table.
 */
#include "tessel/feature/data_lab_node.hpp"

#include "tessel/feature/features.hpp"
#include "tessel/feature/requirement_flag.hpp"

namespace tessel::feature {
namespace {

struct NodeNames {
  DataLabNode node;
  const char* member;
  const char* plain_name;
  const char* mdcr_name;
};

// Rows must follow the enumerators' order without gaps: names_of finds them by position and never
// reads `node`.
constexpr NodeNames node_names[] = {
    {DataLabNode::Users, "Users", "dataset_users", "matching"},
    {DataLabNode::Segments, "Segments", "dataset_segments", "segments"},
    {DataLabNode::Demographics, "Demographics", "dataset_demographics", "demographics"},
    {DataLabNode::Embeddings, "Embeddings", "dataset_embeddings", "embeddings"},
    {DataLabNode::Statistics, "Statistics", "publisher_data_statistics", "publisher_data_statistics"},
};

// Values start at 1, so Segments (2) reads row 1.
const NodeNames& names_of(DataLabNode node) { return node_names[static_cast<int>(node) - 1]; }

}  // namespace

// The range check guards names_of, which indexes unchecked: 0 and 6 give nullopt, 5 gives
// Statistics.
std::optional<DataLabNode> data_lab_node_from_value(long value) {
  if (value < 1 || value > 5) return std::nullopt;
  return static_cast<DataLabNode>(value);
}

const char* data_lab_node_member_name(DataLabNode node) { return names_of(node).member; }

std::string data_lab_node_id(DataLabNode node, const std::vector<std::string>& features) {
  return data_lab_node_name(node, has_feature(features, mdcr_data_node_names_feature));
}

std::string data_lab_node_name(DataLabNode node, bool mdcr_names) {
  return mdcr_names ? names_of(node).mdcr_name : names_of(node).plain_name;
}

// Repeats names from the `mdcr_name` column, so a rename there must be made here too.
std::string lookalike_media_node_name_from_data_type(std::string_view flag_name) {
  if (flag_name == matching_data_flag) return "matching";
  if (flag_name == segments_data_flag) return "segments";
  if (flag_name == demographics_data_flag) return "demographics";
  if (flag_name == embeddings_data_flag) return "embeddings";
  return "Unknown";
}

}  // namespace tessel::feature
