/*
 * Checks the validation built for an audiences dataset: the JSON of the whole result pins the
 * names, order, formats and null rules of its two columns.
 */
#include "tessel/validation/audiences_validation.hpp"

#include <gtest/gtest.h>

#include "tessel/json/json.hpp"

namespace {

using tessel::feature::FormatType;
using tessel::validation::build_audiences_dataset_validation;

TEST(AudiencesValidation, MatchingIdInTheGivenFormatAndTheAudienceTypeAsText) {
  EXPECT_EQ(tessel::json::write(build_audiences_dataset_validation(FormatType::HashSha256Hex)),
            R"({"columns":[{"name":"matching_id","formatType":"HASH_SHA256_HEX","allowNull":false},)"
            R"({"name":"audience_type","formatType":"STRING","allowNull":false}],"table":{}})");
  // A second format shows that the first column takes its format from the argument.
  EXPECT_EQ(build_audiences_dataset_validation(FormatType::Email).columns.at(0).format_type, FormatType::Email);
}

}  // namespace
