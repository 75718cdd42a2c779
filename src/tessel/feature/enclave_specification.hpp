#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"

namespace tessel::feature {

// An enclave of a media DCR: the id of its attestation specification element, that
// specification as Base64 text (not decoded here), and the worker protocol it speaks.
struct EnclaveSpecificationV0 {
  std::string id;
  std::string attestation_proto_base64;
  std::uint32_t worker_protocol = 0;

  bool operator==(const EnclaveSpecificationV0&) const = default;
};

constexpr auto describe(json::Type<EnclaveSpecificationV0>) {
  using T = EnclaveSpecificationV0;
  return json::record("EnclaveSpecificationV0", json::field("id", &T::id),
                      json::field("attestationProtoBase64", &T::attestation_proto_base64),
                      json::field("workerProtocol", &T::worker_protocol));
}

// The same record under the name the data science rooms and the data labs give it, with
// the same fields and JSON form ("struct EnclaveSpecification" in failure texts).
struct EnclaveSpecification : EnclaveSpecificationV0 {
  bool operator==(const EnclaveSpecification&) const = default;
};

constexpr auto describe(json::Type<EnclaveSpecification>) {
  return json::same_record_as<EnclaveSpecificationV0>("EnclaveSpecification");
}

}  // namespace tessel::feature

// Read and written by many units, compiled once (enclave_specification.cpp).
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::EnclaveSpecificationV0)
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::EnclaveSpecification)
TESSEL_JSON_COMPILED_CODEC(extern, std::vector<tessel::feature::EnclaveSpecification>)
