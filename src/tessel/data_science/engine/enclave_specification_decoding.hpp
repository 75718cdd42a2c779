#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tessel/data_science/documents/participant.hpp"
#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/messages/configuration_element.hpp"

namespace tessel::data_science {

// Decodes the Base64 text of a length-delimited AttestationSpecification (bytes after the
// message are ignored), appends the element `specification.id` holding it to `elements`
// and records the worker protocol under the id, replacing an earlier one. Throws
// CompileError "Failed to decode base64 attestation spec '<id>': ..." or "Failed to
// decode attestation spec '<id>': ..."; then neither `elements` nor `protocols` changed.
void decode_enclave_specification(const EnclaveSpecification& specification,
                                  std::vector<messages::ConfigurationElement>& elements,
                                  EnclaveSpecificationMap& protocols);

// The worker protocol recorded under `id`. Throws CompileError "No enclave specification
// found for '<id>'".
std::uint32_t find_worker_protocol(const EnclaveSpecificationMap& protocols, std::string_view id);

}  // namespace tessel::data_science
