#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/feature/branch_element.hpp"
#include "tessel/messages/configuration_element.hpp"

// What the node compilers append besides the branch shapes of feature/branch_element.hpp.
namespace tessel::data_science {

using Elements = std::vector<messages::ConfigurationElement>;

// The enclave specification `id` (the view is `id` itself) with its worker protocol.
// Throws CompileError "No enclave specification found for '<id>'".
feature::WorkerEnclave find_enclave(const EnclaveSpecificationMap& protocols, std::string_view id);

void append_leaf_element(Elements& elements, std::string id, std::string node_name, bool is_required);

// An airlock that releases at most `quota_bytes` of the output of the compute node `dependency`.
void append_airlock_element(Elements& elements, std::string id, std::string node_name, std::uint64_t quota_bytes,
                            std::string dependency);

}  // namespace tessel::data_science
