/*
 * Exercises the step that turns an enclave specification from a document into a configuration
 * element and an entry in the map from id to worker protocol. The text goes through two layers,
 * Base64 and then a length-delimited message, and each layer has its own error prefix naming the
 * specification. The helpers run specifications through the decoder into shared containers, so the
 * tests can check both outputs together, including that a failure leaves them as they were.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fake_version.hpp"
#include "tessel/data_science/engine/enclave_specification_decoding.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/base64.hpp"

namespace tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const msg::AttestationSpecification nitro{.attestation_specification =
                                              msg::AttestationSpecificationAwsNitro{.nitro_root_ca_der = "ca"}};

// Starts from the shared fixture and replaces only its attestation text, so a case differs from a
// valid specification in nothing but that text and the protocol.
ds::EnclaveSpecification specification(std::string attestation_base64, std::uint32_t protocol = 5) {
  ds::EnclaveSpecification spec = enclave("spec", protocol);
  spec.attestation_proto_base64 = std::move(attestation_base64);
  return spec;
}

struct Decoded {
  std::vector<msg::ConfigurationElement> elements;
  ds::EnclaveSpecificationMap protocols;
};

// All specifications write into the same two containers in order, which is what lets a repeated id
// show its effect.
Decoded decode(const std::vector<ds::EnclaveSpecification>& specifications) {
  Decoded decoded;
  for (const auto& spec : specifications) ds::decode_enclave_specification(spec, decoded.elements, decoded.protocols);
  return decoded;
}

TEST(EnclaveSpecificationDecoding, ALengthDelimitedSpecificationBecomesAnElementAndAProtocol) {
  const std::string delimited = proto::encode_length_delimited(nitro);
  struct Case {
    const char* name;
    std::string base64;
  };
  // The unpadded row cuts the text at the first '='. If there were none, find would give npos and
  // substr would keep the whole text, making the row equal to the first.
  const Case cases[] = {
      {"padded", util::base64_encode(delimited)},
      {"unpadded", util::base64_encode(delimited).substr(0, util::base64_encode(delimited).find('='))},
      {"bytes after the message", util::base64_encode(delimited + "\xff\xff")},
  };
  for (const Case& c : cases) {
    const Decoded decoded = decode({specification(c.base64)});
    ASSERT_EQ(decoded.elements.size(), 1u) << c.name;
    EXPECT_EQ(decoded.elements[0], (msg::ConfigurationElement{.id = "spec", .element = nitro})) << c.name;
    EXPECT_EQ(decoded.protocols, (ds::EnclaveSpecificationMap{{"spec", 5}})) << c.name;
  }
  // No attestation kind set is a valid specification.
  EXPECT_EQ(decode({specification("AA==")}).elements[0].element,
            decltype(msg::ConfigurationElement::element){msg::AttestationSpecification{}});
}

TEST(EnclaveSpecificationDecoding, FailuresNameTheSpecificationAndChangeNothing) {
  const std::string plain = util::base64_encode(proto::encode(nitro));  // its first byte read as the length
  struct Case {
    std::string base64;
    std::string error;
  };
  // The first four rows fail in Base64. Five symbols leave one over, which carries 6 bits and
  // cannot fill a byte. In "AB==" the two symbols give 12 bits, of which 8 form the byte; the 4
  // left over are 0001 and must be zero, so 'B' (66) at offset 1 is refused. The other rows are
  // valid Base64 around a bad message: "\x03\x0a\x01" announces three bytes and holds two.
  const Case cases[] = {
      {"AA A", "Failed to decode base64 attestation spec 'spec': Invalid byte 32, offset 2."},
      {"AA=A", "Failed to decode base64 attestation spec 'spec': Invalid byte 61, offset 2."},
      {"AAAAA", "Failed to decode base64 attestation spec 'spec': Encoded text cannot have a 6-bit remainder."},
      {"AB==", "Failed to decode base64 attestation spec 'spec': Invalid last symbol 66, offset 1."},
      {"", "Failed to decode attestation spec 'spec': "},
      {plain, "Failed to decode attestation spec 'spec': "},
      {util::base64_encode("\x03\x0a\x01"), "Failed to decode attestation spec 'spec': "},
  };
  for (const Case& c : cases) {
    // The containers start with an entry of their own, so the comparison below would also notice a
    // failure that cleared them.
    Decoded decoded = decode({enclave("before", 1)});
    const Decoded before = decoded;
    try {
      ds::decode_enclave_specification(specification(c.base64), decoded.elements, decoded.protocols);
      ADD_FAILURE() << c.base64 << " decoded";
    } catch (const CompileError& error) {
      EXPECT_THAT(error.message(), StartsWith(c.error)) << c.base64;
      // Rows ending in "': " give only the prefix, so the check makes sure that some detail
      // follows it.
      if (c.error.ends_with("': ")) {
        EXPECT_GT(error.message().size(), c.error.size()) << "the decoder's text follows";
      }
    }
    EXPECT_EQ(decoded.elements, before.elements) << c.base64;
    EXPECT_EQ(decoded.protocols, before.protocols) << c.base64;
  }
}

TEST(EnclaveSpecificationDecoding, ARepeatedIdGivesTwoElementsAndKeepsTheLaterProtocol) {
  const Decoded decoded = decode({specification("AA==", 1), specification("AA==", 2)});
  EXPECT_THAT(decoded.elements, ElementsAre(::testing::Field(&msg::ConfigurationElement::id, "spec"),
                                            ::testing::Field(&msg::ConfigurationElement::id, "spec")));
  EXPECT_EQ(decoded.protocols, (ds::EnclaveSpecificationMap{{"spec", 2}}));
}

// An empty id is an ordinary key and protocol 0 an ordinary value; neither may be mistaken for a
// missing entry. Lookup is case-sensitive, so "Spec" does not find "spec".
TEST(EnclaveSpecificationDecoding, ProtocolsAreFoundByTheExactId) {
  const ds::EnclaveSpecificationMap protocols{{"spec", 9}, {"", 0}};
  EXPECT_EQ(ds::find_worker_protocol(protocols, "spec"), 9u);
  EXPECT_EQ(ds::find_worker_protocol(protocols, ""), 0u);
  try {
    ds::find_worker_protocol(protocols, "Spec");
    FAIL();
  } catch (const CompileError& error) {
    EXPECT_EQ(error.message(), "No enclave specification found for 'Spec'");
  }
  EXPECT_THAT(decode({}).elements, IsEmpty());
}

}  // namespace
}  // namespace tessel::test
