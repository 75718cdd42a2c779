/*
 * Describes, as plain structs, five forms of attestation requirement and the message that carries
 * one of them. Next to the structs stand constexpr describe overloads, selected by the proto::Of
 * tag, which give the proto library the message name and tie field numbers to members. Equality is
 * defaulted and follows the struct, while the schema follows describe: a field added to the struct
 * alone would be compared but missing from the message. The macro line at the end refers users of
 * the header to the copy compiled in the .cpp.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessel/proto/compiled_once.hpp"
#include "tessel/proto/schema.hpp"

// Which enclaves a room trusts: the kind of trusted execution environment and what its
// attestation evidence must show. The library passes these through unchanged.
namespace tessel::messages {

struct AttestationSpecificationIntelEpid {
  std::string mrenclave{};
  std::string ias_root_ca_der{};
  // The accept switches start false, so a specification in which nobody sets them tolerates none
  // of these states.
  bool accept_debug = false;
  bool accept_group_out_of_date = false;
  bool accept_configuration_needed = false;
  bool operator==(const AttestationSpecificationIntelEpid&) const = default;
};

constexpr auto describe(proto::Of<AttestationSpecificationIntelEpid>) {
  using M = AttestationSpecificationIntelEpid;
  // The digest and the DER certificate are binary, hence proto::bytes: a string field is checked
  // as UTF-8, which such data would in general fail.
  return proto::message("AttestationSpecificationIntelEpid", proto::bytes(1, "mrenclave", &M::mrenclave),
                        proto::bytes(2, "ias_root_ca_der", &M::ias_root_ca_der),
                        proto::field(3, "accept_debug", &M::accept_debug),
                        proto::field(4, "accept_group_out_of_date", &M::accept_group_out_of_date),
                        proto::field(5, "accept_configuration_needed", &M::accept_configuration_needed));
}

struct AttestationSpecificationIntelDcap {
  std::string mrenclave{};
  std::string dcap_root_ca_der{};
  bool accept_debug = false;
  bool accept_out_of_date = false;
  bool accept_configuration_needed = false;
  bool accept_revoked = false;
  bool operator==(const AttestationSpecificationIntelDcap&) const = default;
};

constexpr auto describe(proto::Of<AttestationSpecificationIntelDcap>) {
  using M = AttestationSpecificationIntelDcap;
  return proto::message("AttestationSpecificationIntelDcap", proto::bytes(1, "mrenclave", &M::mrenclave),
                        proto::bytes(2, "dcap_root_ca_der", &M::dcap_root_ca_der),
                        proto::field(3, "accept_debug", &M::accept_debug),
                        proto::field(4, "accept_out_of_date", &M::accept_out_of_date),
                        proto::field(5, "accept_configuration_needed", &M::accept_configuration_needed),
                        proto::field(6, "accept_revoked", &M::accept_revoked));
}

struct AttestationSpecificationAwsNitro {
  std::string nitro_root_ca_der{};
  std::string pcr0{};
  std::string pcr1{};
  std::string pcr2{};
  std::string pcr8{};
  bool operator==(const AttestationSpecificationAwsNitro&) const = default;
};

constexpr auto describe(proto::Of<AttestationSpecificationAwsNitro>) {
  using M = AttestationSpecificationAwsNitro;
  // Field numbers do not follow the register numbers: pcr0 is field 2 and pcr8 is field 5.
  return proto::message("AttestationSpecificationAwsNitro", proto::bytes(1, "nitro_root_ca_der", &M::nitro_root_ca_der),
                        proto::bytes(2, "pcr0", &M::pcr0), proto::bytes(3, "pcr1", &M::pcr1),
                        proto::bytes(4, "pcr2", &M::pcr2), proto::bytes(5, "pcr8", &M::pcr8));
}

struct AttestationSpecificationAmdSnp {
  std::string amd_ark_der{};
  std::string measurement{};
  std::string roughtime_pub_key{};
  // A repeated bytes field in which order counts for equality: chips [A, B] and [B, A] make
  // unequal specifications.
  std::vector<std::string> authorized_chip_ids{};
  std::string quarlex_der{};
  bool operator==(const AttestationSpecificationAmdSnp&) const = default;
};

constexpr auto describe(proto::Of<AttestationSpecificationAmdSnp>) {
  using M = AttestationSpecificationAmdSnp;
  return proto::message(
      "AttestationSpecificationAmdSnp", proto::bytes(1, "amd_ark_der", &M::amd_ark_der),
      proto::bytes(2, "measurement", &M::measurement), proto::bytes(3, "roughtime_pub_key", &M::roughtime_pub_key),
      proto::bytes(4, "authorized_chip_ids", &M::authorized_chip_ids), proto::bytes(5, "quarlex_der", &M::quarlex_der));
}

// Identifies the enclave by its signer instead of by one exact build, so a new build under the
// same key still matches; isvprodid tells apart products that share the signer.
struct AttestationSpecificationIntelDcapMrsigner {
  std::string mrsigner{};
  std::string dcap_root_ca_der{};
  bool accept_debug = false;
  bool accept_out_of_date = false;
  bool accept_configuration_needed = false;
  bool accept_revoked = false;
  std::uint32_t isvprodid = 0;
  std::string sigstore_root_olpc_json{};  // bytes: not checked as UTF-8
  bool operator==(const AttestationSpecificationIntelDcapMrsigner&) const = default;
};

constexpr auto describe(proto::Of<AttestationSpecificationIntelDcapMrsigner>) {
  using M = AttestationSpecificationIntelDcapMrsigner;
  // Fields 1 to 6 match the IntelDcap form in number and kind, with mrsigner in place of
  // mrenclave, so the encoded fields alone may not show which form they belong to. The number in
  // the outer oneof does: 2 or 5.
  return proto::message(
      "AttestationSpecificationIntelDcapMrsigner", proto::bytes(1, "mrsigner", &M::mrsigner),
      proto::bytes(2, "dcap_root_ca_der", &M::dcap_root_ca_der), proto::field(3, "accept_debug", &M::accept_debug),
      proto::field(4, "accept_out_of_date", &M::accept_out_of_date),
      proto::field(5, "accept_configuration_needed", &M::accept_configuration_needed),
      proto::field(6, "accept_revoked", &M::accept_revoked), proto::field(7, "isvprodid", &M::isvprodid),
      proto::bytes(8, "sigstore_root_olpc_json", &M::sigstore_root_olpc_json));
}

struct AttestationSpecification {
  // The member list in describe names the alternatives in this order, so a new type goes at the
  // same position in both.
  proto::Oneof<AttestationSpecificationIntelEpid, AttestationSpecificationIntelDcap, AttestationSpecificationAwsNitro,
               AttestationSpecificationAmdSnp, AttestationSpecificationIntelDcapMrsigner>
      attestation_specification{};
  bool operator==(const AttestationSpecification&) const = default;
};

constexpr auto describe(proto::Of<AttestationSpecification>) {
  using M = AttestationSpecification;
  // The member number tells the reader which form follows: an AwsNitro value, the third
  // alternative, goes out as field 3.
  return proto::message(
      "AttestationSpecification",
      proto::oneof("attestation_specification", &M::attestation_specification, proto::member(1, "IntelEpid"),
                   proto::member(2, "IntelDcap"), proto::member(3, "AwsNitro"), proto::member(4, "AmdSnp"),
                   proto::member(5, "IntelDcapMrsigner")));
}

}  // namespace tessel::messages

// Stands outside the namespace, hence the qualified name, and after the describe overloads that
// the schema code needs.
TESSEL_PROTO_COMPILED_ONCE(extern, tessel::messages::AttestationSpecification)
