// The compute records of the second generation read from a buffered value, as a DCR's compute
// part is read: the object and array forms, the defaults and the refusals, each naming the
// version's own record.

#include <gtest/gtest.h>

#include <string>

#include "../support/json_cases.hpp"
#include "tessel/kd_media/documents/compute.hpp"

namespace {

using tessel::kd_media::ComputeRecord;
using tessel::testing::buffered_read_failure;

const std::string record_enclave = R"({"id":"e","attestationProtoBase64":"","workerProtocol":1})";
// Has no trailing comma, so anything appended must bring its own leading one.
const std::string required_keys =
    R"("id":"r","name":"n","mainPublisherEmail":"p","mainAdvertiserEmail":"a","publisherEmails":[],)"
    R"("advertiserEmails":[],"observerEmails":[],"agencyEmails":[],"matchingIdFormat":"EMAIL",)"
    R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
    record_enclave + R"(,"pythonEnclaveSpecification":)" + record_enclave;
// The first fifteen values of the array form; the rate limits may follow.
const std::string first_values =
    R"(["r","n","p","a",[],[],[],[],null,"EMAIL",null,null,"pem",)" + record_enclave + "," + record_enclave;

// Takes either nothing or further members that start with a comma; repeating a required key here
// is how the duplicate cases are made.
std::string object_with(const std::string& more) { return "{" + required_keys + more + "}"; }

struct RecordCase {
  std::string text;
  std::string expected;  // "{}" stands for the version's record name
};

// Fills the first placeholder and returns texts without one unchanged. For version 3, "expected {}
// with 17 elements" becomes "expected struct KdMediaComputeV3 with 17 elements". It is meant for
// expectations only, because "{}" in an input is a real empty object.
std::string named(std::string text, const std::string& record) {
  const auto at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, record);
  return text;
}

// Runs one table against the record of version V, so the versions may differ here only in the name
// that their failures mention.
template <int V>
void expect_reads(const std::string& record) {
  // A wrong value fails as soon as it is met, so {"name":5} reports the type and not the missing
  // id. Missing keys are checked after the members are read, and id is named first whatever the
  // text contains. Removing the last enclave and its comma turns fifteen array values into
  // fourteen, one too few.
  const RecordCase cases[] = {
      {object_with(""), "ok"},
      {object_with(R"(,"rateLimitPublishDataNumPerWindow":0,"rateLimitPublishDataWindowSeconds":4294967295)"), "ok"},
      {object_with(R"(,"ID":5,"Name":[],"dataPartnerEmails":null)"), "ok"},
      {object_with(R"(,"rateLimitPublishDataNumPerWindow":4294967296)"),
       "invalid value: integer `4294967296`, expected u32"},
      {object_with(R"(,"rateLimitPublishDataNumPerWindow":-1)"), "invalid value: integer `-1`, expected u32"},
      {object_with(R"(,"rateLimitPublishDataNumPerWindow":10.0)"), "invalid type: floating point `10.0`, expected u32"},
      {object_with(R"(,"rateLimitPublishDataNumPerWindow":"10")"), "invalid type: string \"10\", expected u32"},
      {object_with(R"(,"rateLimitPublishDataNumPerWindow":null)"), "invalid type: unit value, expected u32"},
      {object_with(R"(,"hashMatchingIdWith":null,"hashMatchingIdWith":null)"), "duplicate field `hashMatchingIdWith`"},
      {object_with(R"(,"id":"r")"), "duplicate field `id`"},
      {"{}", "missing field `id`"},
      {R"({"agencyEmails":[],"name":"n"})", "missing field `id`"},
      {R"({"name":5})", "invalid type: integer `5`, expected a string"},
      {"[]", "invalid length 0, expected {} with 17 elements"},
      {first_values.substr(0, first_values.size() - record_enclave.size() - 1) + "]",
       "invalid length 14, expected {} with 17 elements"},
      {first_values + "]", "ok"},
      {first_values + ",0,1]", "ok"},
      {first_values + ",0,1,2]", "invalid length 18, expected 17 elements in sequence"},
      {R"("text")", "invalid type: string \"text\", expected {}"},
      {"null", "invalid type: unit value, expected {}"},
  };
  for (const RecordCase& c : cases) {
    EXPECT_EQ(buffered_read_failure<ComputeRecord<V>>(c.text), named(c.expected, record)) << c.text;
  }
}

TEST(ComputeRecord, ReadsAndRefusesAsEachVersionsRecord) {
  expect_reads<3>("struct KdMediaComputeV3");
  expect_reads<4>("struct KdMediaComputeV4");
  expect_reads<6>("struct KdMediaComputeV6");
}

// Looks at the record's fields directly, since the table above shows only that such arrays are
// accepted.
TEST(ComputeRecord, ArraysOfFifteenAndSixteenValuesTakeTheRateLimitDefaults) {
  const auto content = tessel::json::read<tessel::json::Content>(first_values + ",0]");
  const auto record = tessel::json::read<ComputeRecord<4>>(content);
  // The sixteenth value goes to the window, and its explicit 0 is kept while the count falls back
  // to 10.
  EXPECT_EQ(record.rate_limit_publish_data_window_seconds, 0u);
  EXPECT_EQ(record.rate_limit_publish_data_num_per_window, 10u);
  const auto defaults =
      tessel::json::read<ComputeRecord<4>>(tessel::json::read<tessel::json::Content>(first_values + "]"));
  EXPECT_EQ(defaults.rate_limit_publish_data_window_seconds, 604800u);
  // The ninth array value is null and leaves the list absent, not empty.
  EXPECT_FALSE(defaults.data_partner_emails.has_value());
}

}  // namespace
