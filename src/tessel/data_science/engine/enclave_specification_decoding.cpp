/*
 * Turns an enclave specification into a configuration element holding its decoded attestation, and
 * keeps its worker protocol for lookups by id.
 */
#include "tessel/data_science/engine/enclave_specification_decoding.hpp"

#include <string>

#include "tessel/error.hpp"
#include "tessel/messages/attestation_specification.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/base64.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::data_science {

void decode_enclave_specification(const EnclaveSpecification& specification,
                                  std::vector<messages::ConfigurationElement>& elements,
                                  EnclaveSpecificationMap& protocols) {
  // Only the messages use the id as util::bounded gives it; the element and the map key take the
  // full id.
  std::string quoted_id = "'";
  quoted_id += util::bounded(specification.id);
  quoted_id += "': ";
  const std::string bytes = with_context("Failed to decode base64 attestation spec " + quoted_id,
                                         [&] { return util::base64_decode(specification.attestation_proto_base64); });
  auto attestation = with_context("Failed to decode attestation spec " + quoted_id, [&] {
    return proto::decode_length_delimited<messages::AttestationSpecification>(bytes);
  });
  // Nothing checks for a duplicate here: a second specification with the same id appends another
  // element but replaces the map entry. The configuration compile refuses it afterwards, when it
  // records the element's id.
  elements.push_back({.id = specification.id, .element = std::move(attestation)});
  protocols.insert_or_assign(specification.id, specification.worker_protocol);
}

std::uint32_t find_worker_protocol(const EnclaveSpecificationMap& protocols, std::string_view id) {
  const auto found = protocols.find(id);
  // An absent id throws, so it can't pass for protocol 0.
  if (found == protocols.end()) throw CompileError("No enclave specification found for '" + util::bounded(id) + "'");
  return found->second;
}

}  // namespace tessel::data_science
