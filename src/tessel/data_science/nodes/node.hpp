#pragma once

#include <array>
#include <string>
#include <type_traits>
#include <variant>

#include "tessel/data_science/nodes/connector_nodes.hpp"
#include "tessel/data_science/nodes/dataset_sink_node.hpp"
#include "tessel/data_science/nodes/environment_node.hpp"
#include "tessel/data_science/nodes/leaf_node.hpp"
#include "tessel/data_science/nodes/matching_node.hpp"
#include "tessel/data_science/nodes/post_preview_nodes.hpp"
#include "tessel/data_science/nodes/s3_sink_node.hpp"
#include "tessel/data_science/nodes/scripting_node.hpp"
#include "tessel/data_science/nodes/sql_nodes.hpp"
#include "tessel/data_science/nodes/synthetic_data_node.hpp"
#include "tessel/data_science/nodes/variant_list.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The three node families: V2 (documents v4 and v5), V6 (v6 to v8) and V9 (v9 on), as the
// column "node family" of versions.def names them; the build compiles the families' code once
// per number of that column (per_family/).
// A node is a leaf or a computation; the families differ only in their computation kinds,
// each family's `tags` naming them in union order. Templates take the family's number F.
namespace tessel::data_science {

template <int F>
struct ComputationNodeKind;

// The special members of a family's computation kinds, declared in its kind and defined once in the
// family's unit (per_family/documents.cpp.in), so that a unit that moves, copies or destroys nodes
// calls them instead of compiling every alternative again.
#define TESSEL_DATA_SCIENCE_KIND_MEMBERS(Kind) \
  Kind();                                      \
  Kind(const Kind&);                           \
  Kind(Kind&&) noexcept;                       \
  Kind& operator=(const Kind&);                \
  Kind& operator=(Kind&&) noexcept;            \
  ~Kind();

template <>
struct ComputationNodeKind<2>
    : std::variant<SqlComputationNode, SqliteComputationNode, ScriptingComputationNode, SyntheticDataComputationNode,
                   S3SinkComputationNode, MatchingComputationNode, PostComputationNode> {
  using variant::variant;
  TESSEL_DATA_SCIENCE_KIND_MEMBERS(ComputationNodeKind)

  static constexpr std::array tags = {json::newtype_variant("sql"),       json::newtype_variant("sqlite"),
                                      json::newtype_variant("scripting"), json::newtype_variant("syntheticData"),
                                      json::newtype_variant("s3Sink"),    json::newtype_variant("match"),
                                      json::newtype_variant("post")};
};

// V6 adds four kinds to V2.
template <>
struct ComputationNodeKind<6>
    : std::variant<SqlComputationNode, SqliteComputationNode, ScriptingComputationNode, SyntheticDataComputationNode,
                   S3SinkComputationNode, MatchingComputationNode, PostComputationNode, PreviewComputationNode,
                   ImportConnectorNode, ExportConnectorNode, DatasetSinkComputationNode> {
  using variant::variant;
  TESSEL_DATA_SCIENCE_KIND_MEMBERS(ComputationNodeKind)

  static constexpr auto tags =
      join(ComputationNodeKind<2>::tags,
           std::array{json::newtype_variant("preview"), json::newtype_variant("importConnector"),
                      json::newtype_variant("exportConnector"), json::newtype_variant("datasetSink")});
};

// V9 adds one kind to V6.
template <>
struct ComputationNodeKind<9>
    : std::variant<SqlComputationNode, SqliteComputationNode, ScriptingComputationNodeV9, SyntheticDataComputationNode,
                   S3SinkComputationNode, MatchingComputationNode, PostComputationNode, PreviewComputationNode,
                   ImportConnectorNodeV9, ExportConnectorNodeV9, DatasetSinkComputationNode,
                   EnvironmentComputationNode> {
  using variant::variant;
  TESSEL_DATA_SCIENCE_KIND_MEMBERS(ComputationNodeKind)

  static constexpr auto tags = join(ComputationNodeKind<6>::tags, std::array{json::newtype_variant("environment")});
};

template <class Kind, class Variant>
inline constexpr bool is_alternative_of = false;
template <class Kind, class... Kinds>
inline constexpr bool is_alternative_of<Kind, std::variant<Kinds...>> = (std::is_same_v<Kind, Kinds> || ...);

// Whether the computations of node family F include the kind `Kind`: what the code shared by
// the families asks where a kind adds to what a node compiles to, so that a family gets it by
// having the kind.
template <int F, class Kind>
inline constexpr bool has_computation_kind = is_alternative_of<Kind, typename ComputationNodeKind<F>::variant>;

template <int F>
inline constexpr auto computation_node_kind_name = versioned::numbered_name<F>("ComputationNodeKindV");

template <int F>
constexpr auto describe(json::Type<ComputationNodeKind<F>>) {
  return externally_tagged(computation_node_kind_name<F>.view(), ComputationNodeKind<F>::tags);
}

template <int F>
struct ComputationNode {
  ComputationNodeKind<F> kind;

  bool operator==(const ComputationNode&) const = default;
};

template <int F>
inline constexpr auto computation_node_name = versioned::numbered_name<F>("ComputationNodeV");

template <int F>
constexpr auto describe(json::Type<ComputationNode<F>>) {
  return json::record(computation_node_name<F>.view(), json::field("kind", &ComputationNode<F>::kind));
}

template <int F>
struct NodeKind : std::variant<LeafNodeV2, ComputationNode<F>> {
  using Base = std::variant<LeafNodeV2, ComputationNode<F>>;
  using Base::Base;
};

template <int F>
inline constexpr auto node_kind_name = versioned::numbered_name<F>("NodeKindV");

template <int F>
constexpr auto describe(json::Type<NodeKind<F>>) {
  return json::externally_tagged(node_kind_name<F>.view(), json::newtype_variant("leaf"),
                                 json::newtype_variant("computation"));
}

template <int F>
struct Node {
  std::string id;
  std::string name;
  NodeKind<F> kind;

  bool operator==(const Node&) const = default;
};

template <int F>
inline constexpr auto node_name = versioned::numbered_name<F>("NodeV");

template <int F>
constexpr auto describe(json::Type<Node<F>>) {
  using T = Node<F>;
  return json::record(node_name<F>.view(), json::field("id", &T::id), json::field("name", &T::name),
                      json::field("kind", &T::kind));
}

using NodeV2 = Node<2>;
using NodeV6 = Node<6>;
using NodeV9 = Node<9>;
using ComputationNodeV2 = ComputationNode<2>;
using ComputationNodeV6 = ComputationNode<6>;
using ComputationNodeV9 = ComputationNode<9>;
using ComputationNodeKindV2 = ComputationNodeKind<2>;
using ComputationNodeKindV6 = ComputationNodeKind<6>;
using ComputationNodeKindV9 = ComputationNodeKind<9>;

}  // namespace tessel::data_science
