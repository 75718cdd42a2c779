#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "tessel/json/describe.hpp"

// The Python environment computation of node family V9: a virtual environment built from a
// requirements list, named by the id of the node that holds it.
namespace tessel::data_science {

struct PythonEnvironmentComputationNode {
  std::string static_content_specification_id;
  std::string scripting_specification_id;
  std::string requirements_txt_content;
  // Both left out when absent, never written as null.
  std::optional<std::uint64_t> minimum_container_memory_size;
  std::optional<float> extra_chunk_cache_size_to_available_memory_ratio;

  bool operator==(const PythonEnvironmentComputationNode&) const = default;
};

constexpr auto describe(json::Type<PythonEnvironmentComputationNode>) {
  using T = PythonEnvironmentComputationNode;
  return json::record(
      "PythonEnvironmentComputationNode",
      json::field("staticContentSpecificationId", &T::static_content_specification_id),
      json::field("scriptingSpecificationId", &T::scripting_specification_id),
      json::field("requirementsTxtContent", &T::requirements_txt_content),
      json::field("minimumContainerMemorySize", &T::minimum_container_memory_size, json::omit_if_absent),
      json::field("extraChunkCacheSizeToAvailableMemoryRatio", &T::extra_chunk_cache_size_to_available_memory_ratio,
                  json::omit_if_absent));
}

struct EnvironmentComputationKind : std::variant<PythonEnvironmentComputationNode> {
  using variant::variant;
};

constexpr auto describe(json::Type<EnvironmentComputationKind>) {
  return json::externally_tagged("EnvironmentComputationKind", json::newtype_variant("python"));
}

struct EnvironmentComputationNode {
  EnvironmentComputationKind kind;

  bool operator==(const EnvironmentComputationNode&) const = default;
};

constexpr auto describe(json::Type<EnvironmentComputationNode>) {
  return json::record("EnvironmentComputationNode", json::field("kind", &EnvironmentComputationNode::kind));
}

}  // namespace tessel::data_science
