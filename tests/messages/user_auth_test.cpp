/*
 * Feeds hand-written hex bytes to the decoders of UserAuth and EndorsementResponse and compares
 * values or error texts with literals. Accepted UserAuth inputs make a round trip: decoded,
 * compared, then encoded again inside a GcgRequest. The remaining tables go to shared expect_
 * helpers. Nonempty UserAuth inputs and the error cases start with a length byte, while the
 * EndorsementResponse decodings are bare message bodies.
 */
#include "tessel/messages/user_auth.hpp"

#include <gtest/gtest.h>

#include "../support/message_cases.hpp"
#include "tessel/messages/gcg_request.hpp"

namespace tessel::test {
namespace {

using namespace tessel::messages;

EnclaveEndorsement endorsement(std::string certificate) { return EnclaveEndorsement{std::move(certificate)}; }

// The caller's bytes, as decoded and as the driver request then writes them.
struct CarriedCase {
  const char* name;
  const char* user_auth_serialized;  // the whole input, framing included
  UserAuth decoded;
  // Key 0A is field 1 with wire type 2, followed by the length of the value as written again. That
  // length can differ from the input's: the case with two signatures reads 8 bytes and writes 5.
  const char* request_body;  // a GcgRequest holding only the decoded value
};

TEST(UserAuth, IsCarriedIntoTheDriverRequestAsDecoded) {
  // In the merging case the leading 0A is the frame length, 10, covering two pki fields of 5 bytes
  // each. They become one pki with a 6 byte body, 8 bytes with key and length, hence the request's
  // 0A 08.
  const CarriedCase cases[] = {
      {"neither field", "00", UserAuth{}, "0A 00"},
      {"bytes after the framed message are ignored", "00 0A 05", UserAuth{}, "0A 00"},
      {"present pki with three empty byte strings", "02 0A 00", UserAuth{.pki = Pki{}}, "0A 02 0A 00"},
      {"undefined field 4 is dropped", "02 20 01", UserAuth{}, "0A 00"},
      {"the last signature remains", "08 0A 06 12 01 61 12 01 62", UserAuth{.pki = Pki{.signature = "b"}},
       "0A 05 0A 03 12 01 62"},
      {"two pki occurrences merge", "0A 0A 03 0A 01 61 0A 03 12 01 62",
       UserAuth{.pki = Pki{.cert_chain_pem = "a", .signature = "b"}}, "0A 08 0A 06 0A 01 61 12 01 62"},
      {"certificate chain need not be UTF-8", "05 0A 03 0A 01 FF", UserAuth{.pki = Pki{.cert_chain_pem = "\xff"}},
       "0A 05 0A 03 0A 01 FF"},
      {"present personal pki endorsement with an empty certificate", "04 12 02 0A 00",
       UserAuth{.enclave_endorsements = EnclaveEndorsements{.personal_pki = endorsement("")}}, "0A 04 12 02 0A 00"},
      {"fields read in descending order are written in ascending order", "04 12 00 0A 00",
       UserAuth{.pki = Pki{}, .enclave_endorsements = EnclaveEndorsements{}}, "0A 04 0A 00 12 00"},
      {"every field", "1C 0A 09 0A 01 50 12 01 53 1A 01 4D 12 0F 0A 03 0A 01 01 12 03 0A 01 02 1A 03 0A 01 03",
       UserAuth{
           .pki = Pki{"P", "S", "M"},
           .enclave_endorsements = EnclaveEndorsements{endorsement("\x01"), endorsement("\x02"), endorsement("\x03")}},
       "0A 1C 0A 09 0A 01 50 12 01 53 1A 01 4D 12 0F 0A 03 0A 01 01 12 03 0A 01 02 1A 03 0A 01 03"},
  };
  for (const CarriedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const UserAuth decoded = proto::decode_length_delimited<UserAuth>(from_hex(c.user_auth_serialized));
    EXPECT_EQ(decoded, c.decoded);
    // Encodes the value just decoded, not the expected one. Passing the expected hex through
    // from_hex and to_hex gives both sides the same spelling.
    EXPECT_EQ(to_hex(proto::encode(GcgRequest{.user_auth = decoded})), to_hex(from_hex(c.request_body)));
  }
}

TEST(UserAuth, DecodeErrors) {
  // Error paths run from the innermost field outwards. In 06 12 04 12 02 0A 05 the frame holds 6
  // bytes, two nested fields of number 2 hold 4 and 2, and the certificate claims 5 bytes where
  // none remain.
  const ErrorCase cases[] = {
      {"empty input", "", "failed to decode Protobuf message: invalid varint"},
      {"pki as a varint", "02 08 01",
       "failed to decode Protobuf message: UserAuth.pki: invalid wire type: Varint (expected LengthDelimited)"},
      {"certificate chain past the end", "04 0A 02 0A 05",
       "failed to decode Protobuf message: Pki.cert_chain_pem: UserAuth.pki: buffer underflow"},
      {"id mac as a varint", "04 0A 02 18 01",
       "failed to decode Protobuf message: Pki.id_mac: UserAuth.pki: invalid wire type: Varint (expected "
       "LengthDelimited)"},
      {"dcr secret endorsement as a varint", "04 12 02 18 01",
       "failed to decode Protobuf message: EnclaveEndorsements.dcr_secret: UserAuth.enclave_endorsements: invalid wire "
       "type: Varint (expected LengthDelimited)"},
      {"endorsement certificate at the third level past the end", "06 12 04 12 02 0A 05",
       "failed to decode Protobuf message: EnclaveEndorsement.endorsement_certificate_der: "
       "EnclaveEndorsements.lumq_pki: "
       "UserAuth.enclave_endorsements: buffer underflow"},
  };
  expect_decode_errors<UserAuth>(cases);
}

TEST(EndorsementResponse, Decodings) {
  // A second occurrence of the member already held merges into it, so the empty 12 00 keeps
  // certificate a; a different member replaces it.
  const DecodeCase<EndorsementResponse> cases[] = {
      {"no member", "", EndorsementResponse{}},
      {"field 1 is not defined and skipped", "0A 01 61 08 01", EndorsementResponse{}},
      {"member 2 then member 3 ends with member 3", "12 00 1A 00",
       EndorsementResponse{.endorsement_response = DcrSecretEndorsementResponse{}}},
      {"member 2 read twice merges", "12 05 0A 03 0A 01 61 12 00",
       EndorsementResponse{.endorsement_response = PkiEndorsementResponse{endorsement("a")}}},
      {"dcr secret endorsement with its id", "1A 08 0A 03 0A 01 61 12 01 62",
       EndorsementResponse{.endorsement_response = DcrSecretEndorsementResponse{endorsement("a"), "b"}}},
  };
  expect_decodings<EndorsementResponse>(cases);

  // The path names the oneof, not the member read. Key 10 is 2 * 8 + 0, field 2 as a varint.
  const ErrorCase errors[] = {
      {"dcr secret id as a varint", "04 1A 02 10 01",
       "failed to decode Protobuf message: DcrSecretEndorsementResponse.dcr_secret_id: "
       "EndorsementResponse.endorsement_response: invalid wire type: Varint (expected LengthDelimited)"},
  };
  expect_decode_errors<EndorsementResponse>(errors);
}

}  // namespace
}  // namespace tessel::test
