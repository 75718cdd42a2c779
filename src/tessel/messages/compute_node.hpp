/*
 * Models a node of a room's compute graph: a name, an optional rate limit and one of four kinds.
 * Edges are strings rather than pointers: a branch lists its dependencies and an airlock names
 * one, and nothing here checks that the named nodes exist or that the graph has no cycles. The
 * describe overloads map the structs to numbered message fields, with nested messages described
 * before those that contain them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessel/proto/schema.hpp"

// Compute nodes: the leaves that receive datasets or parameters, the branches that run
// a worker over other nodes' outputs and the airlocks that let a bounded amount through.
namespace tessel::messages {

struct ComputeNodeLeaf {
  bool is_required = false;
  bool operator==(const ComputeNodeLeaf&) const = default;
};

constexpr auto describe(proto::Of<ComputeNodeLeaf>) {
  using M = ComputeNodeLeaf;
  return proto::message("ComputeNodeLeaf", proto::field(1, "is_required", &M::is_required));
}

// Same shape as ComputeNodeLeaf but a type of its own, so the oneof can tell a parameter (field 4)
// from a dataset leaf (field 2).
struct ComputeNodeParameter {
  bool is_required = false;
  bool operator==(const ComputeNodeParameter&) const = default;
};

constexpr auto describe(proto::Of<ComputeNodeParameter>) {
  using M = ComputeNodeParameter;
  return proto::message("ComputeNodeParameter", proto::field(1, "is_required", &M::is_required));
}

// Any int32 is held as read; only the two listed have names.
enum class ComputeNodeOutputFormat : std::int32_t { Raw = 0, Zip = 1 };

constexpr auto describe(proto::Of<ComputeNodeOutputFormat>) {
  using enum ComputeNodeOutputFormat;
  // A switch over the format needs a path for unnamed values, such as a 7 read from a message.
  return proto::enumeration<ComputeNodeOutputFormat>({{Raw, "Raw"}, {Zip, "Zip"}});
}

struct ComputeNodeProtocol {
  std::uint32_t version = 0;
  bool operator==(const ComputeNodeProtocol&) const = default;
};

constexpr auto describe(proto::Of<ComputeNodeProtocol>) {
  using M = ComputeNodeProtocol;
  return proto::message("ComputeNodeProtocol", proto::field(1, "version", &M::version));
}

struct ComputeNodeBranch {
  std::string config{};  // a length-delimited worker configuration
  std::vector<std::string> dependencies{};
  ComputeNodeOutputFormat output_format = ComputeNodeOutputFormat::Raw;
  // Absent and version 0 are different values: nullopt does not equal a ComputeNodeProtocol whose
  // version is 0.
  std::optional<ComputeNodeProtocol> protocol{};
  std::string attestation_specification_id{};
  bool operator==(const ComputeNodeBranch&) const = default;
};

constexpr auto describe(proto::Of<ComputeNodeBranch>) {
  using M = ComputeNodeBranch;
  // The worker configuration is opaque to this schema: it arrives already serialized, with its
  // length in front, and is carried as bytes.
  return proto::message("ComputeNodeBranch", proto::bytes(1, "config", &M::config),
                        proto::string(2, "dependencies", &M::dependencies),
                        proto::field(3, "output_format", &M::output_format), proto::field(4, "protocol", &M::protocol),
                        proto::string(5, "attestation_specification_id", &M::attestation_specification_id));
}

struct ComputeNodeAirlock {
  // 64 bits wide, as a 32-bit byte count would end just below 4 GiB.
  std::uint64_t quota_bytes = 0;
  std::string airlocked_dependency{};
  bool operator==(const ComputeNodeAirlock&) const = default;
};

constexpr auto describe(proto::Of<ComputeNodeAirlock>) {
  using M = ComputeNodeAirlock;
  return proto::message("ComputeNodeAirlock", proto::field(1, "quota_bytes", &M::quota_bytes),
                        proto::string(2, "airlocked_dependency", &M::airlocked_dependency));
}

struct WindowRateLimitingConfig {
  // Read together with num_max_executions: 3600 and 10 stand for at most ten executions in an
  // hour.
  std::uint32_t time_window_seconds = 0;
  std::uint32_t num_max_executions = 0;
  bool operator==(const WindowRateLimitingConfig&) const = default;
};

constexpr auto describe(proto::Of<WindowRateLimitingConfig>) {
  using M = WindowRateLimitingConfig;
  return proto::message("WindowRateLimitingConfig", proto::field(1, "time_window_seconds", &M::time_window_seconds),
                        proto::field(2, "num_max_executions", &M::num_max_executions));
}

struct RateLimitingConfig {
  // A oneof with a single alternative: another limiting method can take number 2 without a change
  // to ComputeNode.
  proto::Oneof<WindowRateLimitingConfig> method{};
  bool operator==(const RateLimitingConfig&) const = default;
};

constexpr auto describe(proto::Of<RateLimitingConfig>) {
  using M = RateLimitingConfig;
  return proto::message("RateLimitingConfig", proto::oneof("method", &M::method, proto::member(1, "Window")));
}

struct ComputeNode {
  std::string node_name{};
  std::optional<RateLimitingConfig> rate_limiting{};
  proto::Oneof<ComputeNodeLeaf, ComputeNodeParameter, ComputeNodeBranch, ComputeNodeAirlock> node{};
  bool operator==(const ComputeNode&) const = default;
};

constexpr auto describe(proto::Of<ComputeNode>) {
  using M = ComputeNode;
  // The members follow the order of the Oneof's types, not their numbers: Parameter is second with
  // 4 and Branch third with 3, and sorting them by number would pair them with the wrong types.
  // The plain field 5 shares this number range, so a new kind of node can take 7.
  return proto::message("ComputeNode", proto::string(1, "node_name", &M::node_name),
                        proto::field(5, "rate_limiting", &M::rate_limiting),
                        proto::oneof("node", &M::node, proto::member(2, "Leaf"), proto::member(4, "Parameter"),
                                     proto::member(3, "Branch"), proto::member(6, "Airlock")));
}

}  // namespace tessel::messages
