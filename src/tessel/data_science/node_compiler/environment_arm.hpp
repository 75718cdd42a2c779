#pragma once

#include <fmt/format.h>

#include "tessel/data_science/node_compiler/arms.hpp"
#include "tessel/error.hpp"
#include "tessel/feature/float_range.hpp"
#include "tessel/feature/python_environment.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::data_science {
namespace {

// The environment arm's own lookup, whose text starts in lower case.
inline feature::WorkerEnclave find_environment_enclave(const EnclaveSpecificationMap& protocols, std::string_view id) {
  const auto found = protocols.find(id);
  if (found == protocols.end())
    throw CompileError(fmt::format("no enclave specification found for '{}'", util::bounded(id)));
  return {.specification_id = id, .protocol = found->second};
}

}  // namespace

template <int F>
void compile_kind(const Node<F>& node, const EnvironmentComputationNode& environment, const NodeScope<F>& scope) {
  const auto& python = std::get<PythonEnvironmentComputationNode>(environment.kind);
  const feature::WorkerEnclave static_content =
      find_environment_enclave(scope.protocols, python.static_content_specification_id);
  const feature::WorkerEnclave scripting = find_environment_enclave(scope.protocols, python.scripting_specification_id);
  feature::check_float_range("extraChunkCacheSizeToAvailableMemoryRatio",
                             python.extra_chunk_cache_size_to_available_memory_ratio);
  feature::add_python_environment_nodes(
      scope.elements,
      {.name = node.id,
       .requirements = python.requirements_txt_content,
       .static_content = static_content,
       .python = scripting,
       .minimum_container_memory_size = python.minimum_container_memory_size,
       .extra_chunk_cache_size_to_available_memory_ratio = python.extra_chunk_cache_size_to_available_memory_ratio});
  feature::add_env_activation_script_node(node.id, scope.elements, static_content);
}

}  // namespace tessel::data_science
