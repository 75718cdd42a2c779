/*
 * Turns an enclave specification into a configuration element: its Base64 text becomes bytes, the
 * bytes a message, and its id the element's id.
 */
#include "tessel/feature/attestation_element.hpp"

#include "tessel/error.hpp"
#include "tessel/messages/attestation_specification.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/base64.hpp"

namespace tessel::feature {

// The id "python" gives "attestation_specification-python".
std::string attestation_specification_element_id(std::string_view enclave_specification_id) {
  return "attestation_specification-" + std::string(enclave_specification_id);
}

messages::ConfigurationElement attestation_specification_element(const EnclaveSpecificationV0& specification) {
  const std::string bytes = with_context("Failed to decode attestation specification: ",
                                         [&] { return util::base64_decode(specification.attestation_proto_base64); });
  // Decoded outside `with_context`, so the prefix about Base64 goes before no message decoding
  // error.
  return {.id = attestation_specification_element_id(specification.id),
          .element = proto::decode_length_delimited<messages::AttestationSpecification>(bytes)};
}

}  // namespace tessel::feature
