// What the lookalike media DCR writer gives for what its reader read, the retrieval check on a
// stand-in compile step, and a room publication through the shared request builder: the
// parts the module cannot show while no room version compiles.
#include <gtest/gtest.h>

#include <string>

#include "tessel/error.hpp"
#include "tessel/lookalike_media/dcr.hpp"
#include "tessel/lookalike_media/documents/request.hpp"
#include "tessel/media/request_compiler.hpp"
#include "tessel/media/response.hpp"
#include "tessel/util/hex.hpp"

namespace tessel::lookalike_media {
namespace {

// The worker protocol here is the largest unsigned 32-bit value, so a reader or writer that passed
// it through a signed 32-bit type would change the text. This string must stay defined above
// `enclaves`, which copies it during start-up: globals of one source file are initialised in the
// order in which they are defined.
const std::string enclave = R"({"id":"e","attestationProtoBase64":"AA==","workerProtocol":4294967295})";
// A run of keys without the surrounding braces, so that a test can put it before or after other
// keys and still reuse the same text.
const std::string participants =
    R"("id":"r","name":"R","mainPublisherEmail":"p","mainAdvertiserEmail":"a","publisherEmails":["p"],)"
    R"("advertiserEmails":["a"],"observerEmails":[],"agencyEmails":[])";
const std::string enclaves = R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" + enclave +
                             R"(,"pythonEnclaveSpecification":)" + enclave;
const std::string consumes = R"({"optional":[],"required":[]})";

// Builds the text the writer is expected to give: no white space, and the keys in the order
// features, consumes, compute. The argument is pasted in as raw JSON, so it may be `null` or a
// whole object.
std::string wrapper(const std::string& compute) {
  return R"({"v3":{"features":["F"],"consumes":)" + consumes + R"(,"compute":)" + compute + "}}";
}

// Reads and writes once. The tests compare the result as text, so key order, spacing and defaults
// all count.
std::string rewritten(const std::string& text) { return serialize_dcr_json(deserialize_dcr_json(text)); }

TEST(LookalikeMediaDcrWriting, AnUnknownComputeComesBackAsGiven) {
  const std::string given = wrapper("null");
  EXPECT_EQ(rewritten(given), given);
  // The same wrapper as an array: the fields are taken by position, in the order in which the
  // writer names them.
  EXPECT_EQ(rewritten(R"({"v3":[["F"],)" + consumes + R"(,null]})"), given);
  // Outer spaces, another key order and the unknown key `extra` are accepted on reading and leave
  // no trace in the output.
  EXPECT_EQ(rewritten(R"( {"v3":{"compute":null,"extra":[{}],"consumes":)" + consumes + R"(,"features":["F"]}} )"),
            given);
}

TEST(LookalikeMediaDcrWriting, ComputesInDeclarationOrderWithTheirDefaults) {
  // The v0 input below leaves both limits out, so these are the values that the reader fills in:
  // 604800 seconds, which is seven days, and 10 publications.
  const std::string rates = R"("rateLimitPublishDataWindowSeconds":604800,"rateLimitPublishDataNumPerWindow":10)";
  const std::string v0 =
      "{" + participants + R"(,"matchingIdFormat":"EMAIL","hashMatchingIdWith":null,)" + enclaves + "," + rates + "}";
  // Besides the changed order, this input writes the enum as an object with a null value, has an
  // unknown key `later` and omits `hashMatchingIdWith`. The output has the enum as a plain string
  // and the omitted field as `null`.
  const std::string v0_shuffled =
      "{" + enclaves + R"(,"matchingIdFormat":{"EMAIL":null},"later":1,)" + participants + "}";
  EXPECT_EQ(rewritten(wrapper(R"({"v0":)" + v0_shuffled + "}")), wrapper(R"({"v0":)" + v0 + "}"));

  // The repeated `JACCARD` must come back twice, so the list may not be treated as a set.
  const std::string later = "{" + participants +
                            R"(,"enableDebugMode":true,"matchingIdFormat":"STRING","hashMatchingIdWith":"SHA256_HEX",)"
                            R"("modelEvaluation":{"preScopeMerge":[],"postScopeMerge":["JACCARD","JACCARD"]},)" +
                            enclaves + "," + rates + "}";
  // These three versions share one field list, so one text serves for all of them. Unlike v0, they
  // carry `enableDebugMode` and `modelEvaluation`.
  for (const char* version : {"v1", "v2", "v3"}) {
    const std::string compute = std::string(R"({")") + version + R"(":)" + later + "}";
    EXPECT_EQ(rewritten(wrapper(compute)), wrapper(compute)) << version;
  }
  // Absent optional fields are written out: the two nullable ones as `null`, the two limits with
  // their defaults.
  const std::string no_evaluation =
      "{" + participants + R"(,"enableDebugMode":false,"matchingIdFormat":"STRING",)" + enclaves + "}";
  const std::string written = "{" + participants +
                              R"(,"enableDebugMode":false,"matchingIdFormat":"STRING","hashMatchingIdWith":null,)"
                              R"("modelEvaluation":null,)" +
                              enclaves + "," + rates + "}";
  EXPECT_EQ(rewritten(wrapper(R"({"v2":)" + no_evaluation + "}")), wrapper(R"({"v2":)" + written + "}"));
}

// Takes the room name from the first feature and ignores the compute, so a definition with a null
// compute still gives a room to compare. An empty feature list would throw from `at`.
messages::DataRoom compile_by_feature(const LookalikeMediaDcr& dcr) {
  return messages::DataRoom{.id = "id", .name = std::get<LookalikeMediaDcrWrapper>(dcr).features.at(0)};
}

LookalikeMediaDcr read_dcr(std::string_view text) { return deserialize_dcr_json(text); }

TEST(LookalikeMediaRetrieval, AnEqualRoomGivesTheDefinitionTheWriterWrites) {
  // The stored text has a leading space and another key order than the writer's. Its feature "F"
  // compiles to the name "F", which equals the stored room, so the check passes and returns the
  // definition.
  const messages::RetrieveDataRoomResponse response{
      .data_room = messages::DataRoom{.id = "id", .name = "F"},
      .high_level_representation =
          std::string(R"( {"v3":{"consumes":)") + consumes + R"(,"features":["F"],"compute":null}})"};
  const LookalikeMediaDcr dcr =
      media::verify_retrieved_dcr<LookalikeMediaDcr>(response, read_dcr, compile_by_feature, "Media");
  EXPECT_EQ(serialize_dcr_json(dcr), wrapper("null"));

  // Only the description differs, a field that `compile_by_feature` leaves unset. The definition
  // itself is unchanged, so the error can come only from comparing the rooms.
  messages::RetrieveDataRoomResponse other = response;
  other.data_room->description = "changed";
  EXPECT_THROW(media::verify_retrieved_dcr<LookalikeMediaDcr>(other, read_dcr, compile_by_feature, "Media"),
               CompileError);
}

// Supplies the members that the shared builder is given for a room family. `compile` ignores its
// input and returns a fixed id, by which the test recognises the compiled room inside the request.
struct StandInFamily {
  static messages::DataRoom compile(const LookalikeMediaDcr&) { return messages::DataRoom{.id = "compiled"}; }
  static std::string serialize(const LookalikeMediaDcr& dcr) { return serialize_dcr_json(dcr); }
  static constexpr std::int32_t dcr_kind = messages::lookalike_media_dcr_kind;
};

TEST(LookalikeMediaPublication, TheWrittenDefinitionAndTheSettingsOfALookalikeRoom) {
  struct Case {
    const char* flags;
    const char* settings_hex;
  };
  // Adjacent literals join, so the first case expects `0410012003`. Each true flag makes the
  // settings two bytes longer: three bytes with none, five with one, seven with both.
  for (const Case& c : {Case{"true,false",
                             "04100120"
                             "03"},
                        Case{"false,false", "022003"},
                        Case{"true,true",
                             "061001180120"
                             "03"}}) {
    // The request body is an array read by position: the definition, then the two flags. The
    // spaces around the definition must not reach the representation checked below.
    const auto request = deserialize_request(R"({"publishDataRoom":[ {"v3":{"consumes":)" + consumes +
                                             R"(,"features":["F"],"compute":null}} ,)" + c.flags + "]}");
    const messages::GcgRequest built =
        media::build_media_gcg_request<StandInFamily>(static_cast<const RequestBodies&>(request), request.kind());
    // Throws, and so fails the test, if the builder chose another kind of request.
    const auto& create = std::get<messages::CreateDataRoomRequest>(built.gcg_request);
    EXPECT_EQ(create.data_room->id, "compiled");
    EXPECT_EQ(create.high_level_representation, wrapper("null"));
    EXPECT_EQ(util::hex_encode(*create.metadata), c.settings_hex) << c.flags;
  }
}

}  // namespace
}  // namespace tessel::lookalike_media
