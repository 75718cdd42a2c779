#pragma once

#include <cstdint>
#include <string>

#include "tessel/json/describe.hpp"

namespace tessel::data_science {

// The post computation: read and written in every node family, refused by every compiler.
struct PostComputationNode {
  std::string specification_id;
  std::string dependency;
  bool use_mock_backend = false;

  bool operator==(const PostComputationNode&) const = default;
};

constexpr auto describe(json::Type<PostComputationNode>) {
  using T = PostComputationNode;
  return json::record("PostComputationNode", json::field("specificationId", &T::specification_id),
                      json::field("dependency", &T::dependency), json::field("useMockBackend", &T::use_mock_backend));
}

// A preview (airlock) of another node's result, from node family V6 on.
struct PreviewComputationNode {
  std::string dependency;
  std::uint64_t quota_bytes = 0;

  bool operator==(const PreviewComputationNode&) const = default;
};

constexpr auto describe(json::Type<PreviewComputationNode>) {
  using T = PreviewComputationNode;
  return json::record("PreviewComputationNode", json::field("dependency", &T::dependency),
                      json::field("quotaBytes", &T::quota_bytes));
}

}  // namespace tessel::data_science
