/*
 * Pins down the bytes of attestation specifications in both directions, along with the messages
 * for input that cannot be read. Rows pair a value, mostly built with attestation(), with its
 * bytes in hex, and the shared helpers run through the rows. The outer tag tells the kind, from 0A
 * for epid to 2A for dcap by signer, and the fields of that kind follow inside.
 */
#include "tessel/messages/attestation_specification.hpp"

#include <gtest/gtest.h>

#include "../support/message_cases.hpp"
#include "builders.hpp"

namespace tessel::test {
namespace {

TEST(AttestationSpecification, Encodings) {
  // For product id 300, 2A 03 opens kind 5 with three bytes, 38 is field 7 as a varint, and AC 02
  // is 44 + 2 * 128. Single fields at their defaults are left out, but an empty chip id in the
  // list is still written as 22 00, or the number of ids would change.
  const EncodeCase<AttestationSpecification> cases[] = {
      {"no kind", AttestationSpecification{}, ""},
      {"aws nitro with pcr0", attestation(AttestationSpecificationAwsNitro{.pcr0 = "\x01"}), "1A 03 12 01 01"},
      {"amd snp with two chip ids, the first empty",
       attestation(AttestationSpecificationAmdSnp{.authorized_chip_ids = {"", "\x05"}}), "22 05 22 00 22 01 05"},
      {"dcap by signer with product id 300", attestation(AttestationSpecificationIntelDcapMrsigner{.isvprodid = 300}),
       "2A 03 38 AC 02"},
      {"epid with every field", attestation(AttestationSpecificationIntelEpid{"\x01", "\x02", true, true, true}),
       "0A 0C 0A 01 01 12 01 02 18 01 20 01 28 01"},
      {"dcap with every field", attestation(AttestationSpecificationIntelDcap{"\x01", "\x02", true, true, true, true}),
       "12 0E 0A 01 01 12 01 02 18 01 20 01 28 01 30 01"},
      {"nitro with every field", attestation(AttestationSpecificationAwsNitro{"\x01", "\x02", "\x03", "\x04", "\x05"}),
       "1A 0F 0A 01 01 12 01 02 1A 01 03 22 01 04 2A 01 05"},
      {"amd snp with every field",
       attestation(AttestationSpecificationAmdSnp{"\x01", "\x02", "\x03", {"\x04"}, "\x05"}),
       "22 0F 0A 01 01 12 01 02 1A 01 03 22 01 04 2A 01 05"},
      {"dcap by signer with every field",
       attestation(AttestationSpecificationIntelDcapMrsigner{"\x01", "\x02", true, true, true, true, 1, "{}"}),
       "2A 14 0A 01 01 12 01 02 18 01 20 01 28 01 30 01 38 01 42 02 7B 7D"},
  };
  expect_encodings<AttestationSpecification>(cases);

  // A kind that is set is written even when it has no content: the tag 1A with length 0. The empty
  // id leaves no bytes.
  const EncodeCase<ConfigurationElement> elements[] = {
      {"no kind inside an element", element("", AttestationSpecification{}), "1A 00"},
  };
  expect_encodings<ConfigurationElement>(elements);
}

TEST(AttestationSpecification, Decodings) {
  // A fourth column gives the bytes of the decoded value written again where they differ from the
  // input, as when fields arrive out of order. In the product id row the varint 81 80 80 80 10 is
  // 2^32 + 1, of which the low 32 bits are 1. When two different kinds arrive, the last one wins.
  const DecodeCase<AttestationSpecification> cases[] = {
      {"no kind", "", AttestationSpecification{}},
      {"epid with accept_debug", "0A 02 18 01", attestation(AttestationSpecificationIntelEpid{.accept_debug = true})},
      {"undefined field 9 of dcap is dropped", "12 02 48 01", attestation(AttestationSpecificationIntelDcap{}),
       "12 00"},
      {"fields in descending order", "0A 07 28 01 18 01 0A 01 AA",
       attestation(AttestationSpecificationIntelEpid{
           .mrenclave = "\xaa", .accept_debug = true, .accept_configuration_needed = true}),
       "0A 07 0A 01 AA 18 01 28 01"},
      {"kind 1 then kind 3 ends as kind 3", "0A 00 1A 00", attestation(AttestationSpecificationAwsNitro{})},
      {"accept_debug of 5 is true", "0A 02 18 05", attestation(AttestationSpecificationIntelEpid{.accept_debug = true}),
       "0A 02 18 01"},
      {"product id keeps the low 32 bits", "2A 06 38 81 80 80 80 10",
       attestation(AttestationSpecificationIntelDcapMrsigner{.isvprodid = 1})},
      {"sigstore json need not be UTF-8", "2A 03 42 01 FF",
       attestation(AttestationSpecificationIntelDcapMrsigner{.sigstore_root_olpc_json = "\xff"})},
  };
  expect_decodings<AttestationSpecification>(cases);
}

TEST(AttestationSpecification, DecodeErrors) {
  // These inputs begin with the length of the message, unlike the decodings above. In the first,
  // 05 promises five bytes and two follow. In the second, 32 is field 6 with the length-delimited
  // wire type where a bool needs a varint. In the third, a chip id claims five bytes and none are
  // left. The messages name the innermost field first.
  const ErrorCase cases[] = {
      {"length prefix beyond the input", "05 0A 00", "failed to decode Protobuf message: buffer underflow"},
      {"accept_revoked length-delimited", "04 12 02 32 00",
       "failed to decode Protobuf message: AttestationSpecificationIntelDcap.accept_revoked: "
       "AttestationSpecification.attestation_specification: invalid wire type: LengthDelimited (expected Varint)"},
      {"chip id cut", "04 22 02 22 05",
       "failed to decode Protobuf message: AttestationSpecificationAmdSnp.authorized_chip_ids: "
       "AttestationSpecification.attestation_specification: buffer underflow"},
  };
  expect_decode_errors<AttestationSpecification>(cases);
}

}  // namespace
}  // namespace tessel::test
