#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::feature {

// The five kinds of dataset node of a compiled data lab. The values start at 1.
enum class DataLabNode { Users = 1, Segments = 2, Demographics = 3, Embeddings = 4, Statistics = 5 };

inline constexpr std::array all_data_lab_nodes{DataLabNode::Users, DataLabNode::Segments, DataLabNode::Demographics,
                                               DataLabNode::Embeddings, DataLabNode::Statistics};

std::optional<DataLabNode> data_lab_node_from_value(long value);

// "Users", "Segments", ...
const char* data_lab_node_member_name(DataLabNode node);

// The feature that switches a data lab to the media DCR naming of its dataset nodes.
inline constexpr std::string_view mdcr_data_node_names_feature = "MDCR_DATA_NODE_NAMES";

// The node name of `node` in a data lab with the feature list `features`.
std::string data_lab_node_id(DataLabNode node, const std::vector<std::string>& features);

// The node name of `node` under the plain naming ("dataset_users") or the media DCR naming
// ("matching"), which the compilers of compute versions v7 and later always use.
std::string data_lab_node_name(DataLabNode node, bool mdcr_names);

// The lookalike media node name for a data requirement flag name, or "Unknown".
std::string lookalike_media_node_name_from_data_type(std::string_view flag_name);

}  // namespace tessel::feature
