/*
 * Checks how the two metric lists of a model evaluation are read from JSON and written back, first
 * as a value of their own and then as an optional field of a record. A round trip gives the JSON
 * written or the error message, so the tables hold one expected string for either outcome. Reads
 * from a buffered copy are checked for the same messages without a position.
 */
#include "tessel/feature/model_evaluation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../support/json_cases.hpp"

namespace {

using tessel::feature::ModelEvaluationConfig;
using tessel::testing::buffered_read_failure;
using tessel::testing::round_trip;
namespace json = tessel::json;

// The optional "modelEvaluation" of a compute record.
struct Compute {
  // Empty both when the key is missing and when its value is null, so the two can't be told apart
  // after reading.
  std::optional<ModelEvaluationConfig> model_evaluation;
};
constexpr auto describe(json::Type<Compute>) {
  return json::record("Compute", json::field("modelEvaluation", &Compute::model_evaluation));
}

struct Case {
  std::string text;
  std::string expected;
};

// Lists keep their order and their duplicates, and may be empty, but neither key may be left out.
// A metric may also be given as an object holding null, which is written back as the plain name.
TEST(ModelEvaluationConfig, ReadsByTheRecordRulesAndWritesBothListsInOrder) {
  // A repeated key is refused at the end of its second name, column 35, before its value is read.
  // An array that is too short is reported at its closing bracket, one that is too long where the
  // extra element starts: column 8 in `[[],[],[]]`.
  const Case cases[] = {
      {R"({"postScopeMerge":["JACCARD"],"preScopeMerge":[]})", R"({"preScopeMerge":[],"postScopeMerge":["JACCARD"]})"},
      {R"({"preScopeMerge":["ROC_CURVE","ROC_CURVE"],"postScopeMerge":[]})",
       R"({"preScopeMerge":["ROC_CURVE","ROC_CURVE"],"postScopeMerge":[]})"},
      {R"({"preScopeMerge":[{"ROC_CURVE":null},"DISTANCE_TO_EMBEDDING"],"postScopeMerge":[],"extra":1})",
       R"({"preScopeMerge":["ROC_CURVE","DISTANCE_TO_EMBEDDING"],"postScopeMerge":[]})"},
      {R"([["ROC_CURVE"],["JACCARD"]])", R"({"preScopeMerge":["ROC_CURVE"],"postScopeMerge":["JACCARD"]})"},
      {R"({"preScopeMerge":[]})", "missing field `postScopeMerge` at line 1 column 20"},
      {"{}", "missing field `preScopeMerge` at line 1 column 2"},
      {R"({"preScopeMerge":[],"preScopeMerge":[]})", "duplicate field `preScopeMerge` at line 1 column 35"},
      {R"([["ROC_CURVE"]])",
       "invalid length 1, expected struct ModelEvaluationConfig with 2 elements at line 1 column 15"},
      {R"([[],[],[]])", "trailing characters at line 1 column 8"},
      {R"("ROC_CURVE")",
       "invalid type: string \"ROC_CURVE\", expected struct ModelEvaluationConfig at line 1 column 11"},
      {R"({"preScopeMerge":["roc_curve"],"postScopeMerge":[]})",
       "unknown variant `roc_curve`, expected one of `ROC_CURVE`, `DISTANCE_TO_EMBEDDING`, `JACCARD` at line 1 column "
       "29"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip<ModelEvaluationConfig>(c.text), c.expected) << c.text;
  EXPECT_EQ(buffered_read_failure<ModelEvaluationConfig>(R"([["ROC_CURVE"]])"),
            "invalid length 1, expected struct ModelEvaluationConfig with 2 elements");
  EXPECT_EQ(buffered_read_failure<ModelEvaluationConfig>(R"({"preScopeMerge":["roc_curve"],"postScopeMerge":[]})"),
            "unknown variant `roc_curve`, expected one of `ROC_CURVE`, `DISTANCE_TO_EMBEDDING`, `JACCARD`");
}

// Leaving out the whole object is allowed; once it is present, both of its lists are required.
TEST(ModelEvaluationConfig, IsAbsentWhenNullOrLeftOutAndThenWrittenAsNull) {
  EXPECT_EQ(round_trip<Compute>(R"({"modelEvaluation":null})"), R"({"modelEvaluation":null})");
  EXPECT_EQ(round_trip<Compute>("{}"), R"({"modelEvaluation":null})");
  EXPECT_EQ(round_trip<Compute>(R"({"modelEvaluation":{"preScopeMerge":[],"postScopeMerge":["JACCARD"]}})"),
            R"({"modelEvaluation":{"preScopeMerge":[],"postScopeMerge":["JACCARD"]}})");
}

}  // namespace
