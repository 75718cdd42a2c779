#pragma once

#include <string>
#include <string_view>

#include "tessel/feature/enclave_specification.hpp"
#include "tessel/messages/configuration_element.hpp"

// The attestation specification elements of the rooms that name their enclaves by
// "attestation_specification-" followed by the enclave specification's id.
namespace tessel::feature {

std::string attestation_specification_element_id(std::string_view enclave_specification_id);

// The element of that id holding the attestation specification decoded from `attestationProtoBase64`: a
// length-delimited AttestationSpecification, bytes after it ignored. Throws CompileError
// "Failed to decode attestation specification: " + the Base64 decoder's text, or the
// message decoder's proto::DecodeError unchanged.
messages::ConfigurationElement attestation_specification_element(const EnclaveSpecificationV0& specification);

}  // namespace tessel::feature
