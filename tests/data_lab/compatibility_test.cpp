
/*
 * Checks which data labs a consumer's requirements or the lookalike requirements accept. Labs come
 * from the create step as JSON text and are parsed back, so the checks weigh what creation writes
 * for a version. The same consumer is asked with growing optional lists, which shows the flag that
 * tips the answer.
 */
#include <gtest/gtest.h>

#include <string>

#include "tessel/data_lab/operations.hpp"
#include "tessel/feature/compatibility.hpp"
#include "tessel/json/json.hpp"

namespace {

namespace data_lab = tessel::data_lab;
namespace feature = tessel::feature;
namespace json = tessel::json;

const std::string spec = R"({"id":"s","attestationProtoBase64":"","workerProtocol":1})";

// A data lab made by the create step of `version` with every dataset.
data_lab::DataLab created(int version) {
  // Version 7 gives {"v7":{"id":"l",...}}. The hasSegments key goes in from version 2 on, so the
  // labs of versions 0 and 1 are made from input without it.
  const std::string tag = "v" + std::to_string(version);
  const std::string segments = version >= 2 ? R"("hasSegments":true,)" : "";
  const std::string input = R"({")" + tag + R"(":{"id":"l","name":"n","publisherEmail":"p",)" + segments +
                            R"("hasDemographics":true,"hasEmbeddings":true,"numEmbeddings":1,)"
                            R"("matchingIdFormat":"EMAIL","authenticationRootCertificatePem":"",)"
                            R"("driverEnclaveSpecification":)" +
                            spec + R"(,"pythonEnclaveSpecification":)" + spec + "}}";
  return data_lab::parse_data_lab(data_lab::create_data_lab(input));
}

// What a media DCR that needs matching data and segments or embeddings consumes.
feature::ConsumerRequirements consumer(const std::string& extra_optional) {
  // `extra_optional` is pasted straight after the first array element, so a non-empty value must
  // start with a comma; an empty one leaves DEMOGRAPHICS_DATA as the sole optional entry.
  return json::read<feature::ConsumerRequirements>(
      R"({"optional":[{"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}})" + extra_optional +
      R"(],"required":{"and":[{"has":{"name":"MATCHING_DATA","details":{"type":"DATASET"}}},)"
      R"({"or":[{"has":{"name":"SEGMENTS_DATA","details":{"type":"DATASET"}}},)"
      R"({"has":{"name":"EMBEDDINGS_DATA","details":{"type":"DATASET"}}}]}]}})");
}

TEST(DataLabCompatibility, ConsumerWeighsTheProvidedFlags) {
  const std::string capabilities = R"(,{"name":"MULTIPLE_MATCHING_ID","details":{"type":"SUPPORTED"}})";
  const std::string drop = R"(,{"name":"DROP_INVALID_ROWS","details":{"type":"SUPPORTED"}})";
  EXPECT_TRUE(data_lab::is_data_lab_compatible_with_consumer_requirements(created(0), consumer("")));
  EXPECT_FALSE(data_lab::is_data_lab_compatible_with_consumer_requirements(created(1), consumer("")));
  EXPECT_TRUE(data_lab::is_data_lab_compatible_with_consumer_requirements(created(1), consumer(capabilities)));
  // Version 7 is still refused with the list that satisfied version 1; it takes DROP_INVALID_ROWS
  // as well, and `capabilities + drop` joins cleanly because both begin with a comma.
  EXPECT_FALSE(data_lab::is_data_lab_compatible_with_consumer_requirements(created(7), consumer(capabilities)));
  EXPECT_TRUE(data_lab::is_data_lab_compatible_with_consumer_requirements(created(7), consumer(capabilities + drop)));
}

TEST(DataLabCompatibility, LookalikeWeighsTheProvidedFlags) {
  const auto email = feature::legacy_lookalike_media_requirements(feature::FormatType::Email, std::nullopt);
  const auto hashed =
      feature::legacy_lookalike_media_requirements(feature::FormatType::Email, feature::HashingAlgorithm::Sha256Hex);
  // The lab's format is EMAIL with no hashing named, so version 0 meets the unhashed requirement
  // and fails the SHA-256 one. Version 1 fails even the unhashed one.
  EXPECT_TRUE(data_lab::is_data_lab_compatible_with_lookalike_requirements(created(0), email));
  EXPECT_FALSE(data_lab::is_data_lab_compatible_with_lookalike_requirements(created(0), hashed));
  EXPECT_FALSE(data_lab::is_data_lab_compatible_with_lookalike_requirements(created(1), email));
}

TEST(DataLabCompatibility, AnUnknownComputeAnswersFromProvides) {
  // A version 1 lab is held as DataLabV0; `std::get` would throw for another alternative. Emptying
  // the known compute and the feature list leaves neither to answer from, yet the two results
  // below match those of the intact version 1 lab.
  data_lab::DataLab lab = created(1);
  std::get<data_lab::DataLabV0>(lab).compute.known.reset();
  std::get<data_lab::DataLabV0>(lab).features.clear();
  const std::string capabilities = R"(,{"name":"MULTIPLE_MATCHING_ID","details":{"type":"SUPPORTED"}})";
  EXPECT_TRUE(data_lab::is_data_lab_compatible_with_consumer_requirements(lab, consumer(capabilities)));
  EXPECT_FALSE(data_lab::is_data_lab_compatible_with_consumer_requirements(lab, consumer("")));
}

}  // namespace
