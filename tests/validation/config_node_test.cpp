// The configuration node that every generator writes: a hashed column reaches the
// validation as a column of format HASH_SHA256_HEX without `hashWith`.

#include <gtest/gtest.h>

#include "generator_cases.hpp"

namespace {

using namespace tessel::testing;
using tessel::feature::FormatType;
using tessel::feature::HashingAlgorithm;
using namespace tessel::validation;

TEST(ConfigNode, EveryGeneratorDeclaresHashedColumnsByTheirFormat) {
  const ValidationConfigV0 validation{
      .columns = {{.name = "email",
                   .format_type = FormatType::String,
                   .allow_null = false,
                   .hash_with = HashingAlgorithm::Sha256Hex},
                  {.name = "phone",
                   .format_type = FormatType::PhoneNumberE164,
                   .allow_null = true,
                   .hash_with = HashingAlgorithm::Sha256Hex,
                   .in_range = NumericRangeRule{.greater_than = 1.5}},
                  {.name = "age",
                   .format_type = FormatType::Integer,
                   .allow_null = true,
                   .in_range = NumericRangeRule{.greater_than = 0.0}}},
      .table = TableValidationV0{.allow_empty = false,
                                 .uniqueness = UniquenessValidationRule{.unique_keys = {{.columns = {0}}}}}};
  const ValidationConfigV0 original = validation;
  const std::string expected =
      R"({"version":"v0","config":{"columns":[{"name":"email","formatType":"HASH_SHA256_HEX","allowNull":false},)"
      R"({"name":"phone","formatType":"HASH_SHA256_HEX","allowNull":true,"inRange":{"greaterThanEquals":null,)"
      R"("greaterThan":1.5,"lessThan":null,"lessThanEquals":null}},{"name":"age","formatType":"INTEGER","allowNull":true,)"
      R"("inRange":{"greaterThanEquals":null,"greaterThan":0.0,"lessThan":null,"lessThanEquals":null}}],)"
      R"("table":{"allowEmpty":false,"uniqueness":{"uniqueKeys":[{"columns":[0]}]}}}})";
  for (int version = 2; version <= 15; ++version) {
    SCOPED_TRACE("v" + std::to_string(version));
    ConfigurationElements nodes;
    call_generator(version, nodes, "users", "users", validation);
    EXPECT_EQ(static_content(nodes, "users_validation_config"), expected);
  }
  EXPECT_EQ(validation, original);
}

}  // namespace
