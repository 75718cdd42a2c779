// The compute document of the latest KD media version read from a buffered value, borrowed (the
// compile, features and requirements path) and owned (the DCR's compute wrapper reads its own
// buffer), with the same defaults and texts, and written back in one form.
#include <gtest/gtest.h>

#include <string>

#include "tessel/json/json.hpp"
#include "tessel/kd_media/dcr.hpp"
#include "tessel/kd_media/documents/compute.hpp"

namespace {

namespace json = tessel::json;
namespace kd = tessel::kd_media;
using Compute = kd::ComputeRecord<7>;

// Its keys are already in written order, so the same text serves in inputs and in expected output.
const std::string enclave = R"({"id":"e","attestationProtoBase64":"AA==","workerProtocol":2})";
// The twelve required keys.
const std::string required = R"("id":"r","name":"R","mainPublisherEmail":"p","mainAdvertiserEmail":"a",)"
                             R"("publisherEmails":["p"],"advertiserEmails":["a"],"observerEmails":[],)"
                             R"("agencyEmails":[],"matchingIdFormat":"EMAIL","authenticationRootCertificatePem":"pem",)"
                             R"("driverEnclaveSpecification":)" +
                             enclave + R"(,"pythonEnclaveSpecification":)" + enclave;
// The fifteen values of the array form up to the enclaves.
const std::string array_head =
    R"("r","R","p","a",["p"],["a"],[],[],null,"EMAIL",null,null,"pem",)" + enclave + "," + enclave;

// "ok" and the written record, or the failure: the borrowed and the owned read must agree.
std::string read(const std::string& text) {
  std::string borrowed;
  std::string owned;
  try {
    // Kept as a named value so that the record is read from a buffer that stays in place; passing
    // the temporary directly, as below, takes the owned path.
    const json::Content content = json::read<json::Content>(text);
    borrowed = "ok " + json::write(json::read<Compute>(content));
  } catch (const json::ReadError& error) {
    // The reason alone is kept, which is why the expected failures have no line or column.
    borrowed = error.reason();
  }
  try {
    owned = "ok " + json::write(json::read<Compute>(json::read<json::Content>(text)));
  } catch (const json::ReadError& error) {
    owned = error.reason();
  }
  // Once this holds, the single returned string speaks for both ways of reading.
  EXPECT_EQ(borrowed, owned) << text;
  return owned;
}

// Keeps everything from the data partner list to the end of the record. It needs a successful
// read: a failure text lacks that key, and substr would then throw.
std::string written_tail(const std::string& result) { return result.substr(result.find("\"dataPartnerEmails\"")); }

// Absent optional members are written as null, whereas the two rate limits receive numbers: a
// window of 604800 seconds, which is 7 x 86400, and a count of 10.
TEST(KdMediaComputeV7Document, RequiredKeysDefaultsAndTheWrittenForm) {
  const std::string minimal = read("{" + required + "}");
  EXPECT_EQ(minimal,
            "ok "
            R"({"id":"r","name":"R","mainPublisherEmail":"p","mainAdvertiserEmail":"a",)"
            R"("publisherEmails":["p"],"advertiserEmails":["a"],"observerEmails":[],"agencyEmails":[],)"
            R"("dataPartnerEmails":null,"matchingIdFormat":"EMAIL","hashMatchingIdWith":null,)"
            R"("modelEvaluation":null,"authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
                enclave + R"(,"pythonEnclaveSpecification":)" + enclave +
                R"(,"rateLimitPublishDataWindowSeconds":604800,"rateLimitPublishDataNumPerWindow":10})");
  // What is written reads back as the same record.
  EXPECT_EQ(read(minimal.substr(3)), minimal);
  // An empty list is a value of its own and must not collapse into null.
  EXPECT_NE(written_tail(read("{" + required + R"(,"dataPartnerEmails":[]})")), written_tail(minimal));
  // Key names are case sensitive, so "Id" is an unknown key whose nested value is skipped and does
  // not count as a second id.
  EXPECT_EQ(read("{" + required + R"(,"dataPartnerEmails":null,"Id":{"deep":[1,{}]}})"), minimal);
  // The map form with a null value names the same variant as the plain string.
  EXPECT_EQ(read("{" + required + R"(,"hashMatchingIdWith":{"SHA256_HEX":null}})"),
            read("{" + required + R"(,"hashMatchingIdWith":"SHA256_HEX"})"));
}

// Some texts are cut from the shared ones. Dropping 9 characters removes "id":"r", with its comma,
// and cutting at the last ",{" removes the second enclave, leaving 14 array values. A repeated key
// is refused before its value is looked at: a second publisherEmails of null reports the
// duplicate, so the case for the null itself must cut the first one away. The rate limits accept
// absence but not null. Fifteen values plus three more give the length 18 that exceeds the 17
// elements.
TEST(KdMediaComputeV7Document, Refusals) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("v7")", "invalid type: string \"v7\", expected struct KdMediaComputeV7"},
      {"null", "invalid type: unit value, expected struct KdMediaComputeV7"},
      {"{" + required.substr(9) + "}", "missing field `id`"},
      {"{" + required + R"(,"Id":"x","name":"S"})", "duplicate field `name`"},
      {"{" + required + R"(,"modelEvaluation":null,"modelEvaluation":null})", "duplicate field `modelEvaluation`"},
      {"{" + required + R"(,"publisherEmails":null})", "duplicate field `publisherEmails`"},
      {"{" + required.substr(0, required.find(R"("publisherEmails")")) + R"("publisherEmails":null})",
       "invalid type: unit value, expected a sequence"},
      {"{" + required + R"(,"rateLimitPublishDataNumPerWindow":null})", "invalid type: unit value, expected u32"},
      {"{" + required + R"(,"rateLimitPublishDataNumPerWindow":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {"{" + required + R"(,"rateLimitPublishDataWindowSeconds":-1})", "invalid value: integer `-1`, expected u32"},
      {"{" + required + R"(,"rateLimitPublishDataWindowSeconds":"10"})", "invalid type: string \"10\", expected u32"},
      {"{" + required + R"(,"hashMatchingIdWith":"sha256_hex"})",
       "unknown variant `sha256_hex`, expected `SHA256_HEX`"},
      {"[" + array_head.substr(0, array_head.rfind(",{")) + "]",
       "invalid length 14, expected struct KdMediaComputeV7 with 17 elements"},
      {"[" + array_head + ",1,2,3]", "invalid length 18, expected 17 elements in sequence"},
  };
  for (const auto& [text, failure] : cases) EXPECT_EQ(read(text), failure) << text;
}

// Only the last two of the 17 values may be missing, and they are filled from the front: a
// sixteenth value sets the window, and a seventeenth the count.
TEST(KdMediaComputeV7Document, TheArrayFormMayLeaveOutTheRateLimits) {
  EXPECT_EQ(written_tail(read("[" + array_head + "]")), written_tail(read("{" + required + "}")));
  // The closing brace in the searched text pins the count to exactly 10 as the last member.
  const std::string window = read("[" + array_head + ",0]");
  EXPECT_NE(window.find(R"("rateLimitPublishDataWindowSeconds":0,"rateLimitPublishDataNumPerWindow":10})"),
            std::string::npos)
      << window;
  // Uses both ends of the u32 range; an explicit 0 is kept and not replaced by the default.
  const std::string both = read("[" + array_head + ",4294967295,0]");
  EXPECT_NE(both.find(R"("rateLimitPublishDataWindowSeconds":4294967295,"rateLimitPublishDataNumPerWindow":0})"),
            std::string::npos)
      << both;
}

// Inside a DCR the wrapper reads its own buffer: the record is the same as the buffered reads give.
TEST(KdMediaComputeV7Document, TheDcrReadsTheSameRecord) {
  // The data partner list gets a value other than its default, so losing it on the way through the
  // DCR would show.
  const std::string compute = "{" + required + R"(,"dataPartnerEmails":["d"]})";
  const kd::KdMediaDcr dcr = kd::deserialize_kd_media_dcr_json(
      R"({"v0":{"features":[],"consumes":{"optional":[],"required":null},"compute":{"v7":)" + compute + "}}}");
  const auto& known = dcr.inner().compute.known;
  // Stops the test here when no known version was recognised, since the next step dereferences the
  // optional.
  ASSERT_TRUE(known.has_value());
  // The prefix is added because read marks a successful result with it.
  EXPECT_EQ("ok " + json::write(std::get<Compute>(*known)), read(compute));
}

}  // namespace
