/*
 * Covers boolean expressions over requirement flags, first as JSON and then as conditions tested
 * against a list of provided flags. In the JSON tables round_trip gives the rewritten text when
 * the input reads and the error text when it does not, so one expected string serves both
 * outcomes. The evaluation tests build their expressions with the requirement_ functions, and the
 * last test joins both halves by evaluating expressions read from text.
 */
#include "tessel/feature/requirement_expression.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/json_cases.hpp"

namespace {

using namespace tessel::feature;
using tessel::testing::read_failure;
using tessel::testing::round_trip;

struct Case {
  std::string text;
  std::string expected;
};

// Already in the form the writer produces, so it can stand in an input as well as in the text
// expected back.
constexpr const char* has_a = R"({"has":{"name":"A","details":{"type":"DATASET"}}})";

TEST(ConsumerRequirementsJson, RequiredMayBeLeftOutOrNull) {
  const std::string example =
      R"({"optional":[{"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}}],"required":{"and":[{"has":{"name":)"
      R"("MATCHING_DATA","details":{"type":"DATASET"}}},{"or":[{"has":{"name":"SEGMENTS_DATA","details":{"type":)"
      R"("DATASET"}}},{"has":{"name":"EMBEDDINGS_DATA","details":{"type":"DATASET"}}}]}]}})";
  // A null counts as present, so two null "required" keys are still a duplicate. Unknown keys are
  // skipped. An array is read by position, optional first, and there "required" cannot be left
  // out: one element fails on length, although an object without the key reads.
  const Case cases[] = {
      {example, example},
      {R"({"optional":[]})", R"({"optional":[],"required":null})"},
      {R"({"required":null,"optional":[]})", R"({"optional":[],"required":null})"},
      {R"({"required":{"or":[]},"optional":[],"other":{}})", R"({"optional":[],"required":{"or":[]}})"},
      {R"([[],{"exclusiveOr":[]}])", R"({"optional":[],"required":{"exclusiveOr":[]}})"},
      {R"([[]])", "invalid length 1, expected struct ConsumerRequirements with 2 elements at line 1 column 4"},
      {std::string(R"({"optional":[],"required":{"and":[)") + has_a + "," + has_a + "]}}",
       std::string(R"({"optional":[],"required":{"and":[)") + has_a + "," + has_a + "]}}"},
      // A flag inside an expression with unreadable details still reads.
      {R"({"optional":[],"required":{"has":{"name":"A","details":"?"}}})",
       R"({"optional":[],"required":{"has":{"name":"A","details":null}}})"},
      {R"({"required":null})", "missing field `optional` at line 1 column 17"},
      {R"({"optional":[],"optional":[]})", "duplicate field `optional` at line 1 column 25"},
      {R"({"optional":[],"required":null,"required":null})", "duplicate field `required` at line 1 column 41"},
      {R"("x")", "invalid type: string \"x\", expected struct ConsumerRequirements at line 1 column 3"},
      {R"([[],null,1])", "trailing characters at line 1 column 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip<ConsumerRequirements>(c.text), c.expected) << c.text;
}

TEST(RequirementExpressionJson, AMalformedExpressionFailsTheRead) {
  // An expression is an object with exactly one key, and the key's case matters. After the value
  // of "and" only the closing brace may follow, so a second key fails at column 9. Unlike
  // unreadable details, a flag with no "details" key fails the whole expression.
  const Case cases[] = {
      {R"({"and":[],"or":[]})", "expected value at line 1 column 9"},
      {R"({"nor":[]})", "unknown variant `nor`, expected one of `or`, `and`, `exclusiveOr`, `has` at line 1 column 6"},
      {R"("and")", "invalid type: unit variant, expected newtype variant"},
      {R"({})", "expected value at line 1 column 2"},
      {R"({"or":{}})", "invalid type: map, expected a sequence at line 1 column 6"},
      {R"({"has":[]})", "invalid length 0, expected struct RequirementFlag with 2 elements at line 1 column 9"},
      {R"({"and":[{"has":{"name":"A"}}]})", "missing field `details` at line 1 column 27"},
      {R"({"Or":[]})", "unknown variant `Or`, expected one of `or`, `and`, `exclusiveOr`, `has` at line 1 column 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip<RequirementExpression>(c.text), c.expected) << c.text;
}

TEST(RequirementExpressionJson, NestingStopsAtTheReaderLimit) {
  // Each level adds eight characters in front and opens two containers, an object and a list.
  const auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"and":[)";
    text += has_a;
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
  };
  // 60 levels open 120 containers and has_a adds three objects, 123 in all, which still reads.
  // With 100 levels the failure falls on column 64 * 8 = 512, where the 128th container opens.
  EXPECT_EQ(round_trip<RequirementExpression>(nested(60)), nested(60));
  EXPECT_EQ(read_failure<RequirementExpression>(nested(100)), "recursion limit exceeded at line 1 column 512");
}

RequirementExpression has(std::string name) { return requirement_has(new_dataset_requirement_flag(std::move(name))); }

RequirementFlag dataset(std::string name) { return new_dataset_requirement_flag(std::move(name)); }

TEST(RequirementExpressionEvaluation, OperatorsOverTheMatchingFlags) {
  // Empty details stand for unknown ones, which match nothing, not even the same flag in the
  // provided list.
  const RequirementFlag unknown_a{"A", {}};
  struct EvaluationCase {
    const char* label;
    RequirementExpression expression;
    std::vector<RequirementFlag> provided;
    bool holds;
  };
  // exclusiveOr wants exactly one operand to hold, so three of three fails although the number is
  // odd, and a repeated operand counts twice. In "nested" B is missing, but the empty "and" holds,
  // which makes the "or" hold and with it the outer "and". A flag provided twice changes nothing.
  const EvaluationCase cases[] = {
      {"empty or", requirement_or({}), {dataset("A")}, false},
      {"empty and", requirement_and({}), {}, true},
      {"empty exclusiveOr", requirement_exclusive_or({}), {dataset("A")}, false},
      {"has on empty list", has("A"), {}, false},
      {"has", has("A"), {dataset("B"), dataset("A")}, true},
      {"has other kind", has("A"), {new_supported_requirement_flag("A")}, false},
      {"or short", requirement_or({has("A"), has("B")}), {dataset("B")}, true},
      {"and needs all", requirement_and({has("A"), has("B")}), {dataset("A")}, false},
      {"and all", requirement_and({has("A"), has("B")}), {dataset("B"), dataset("A"), dataset("A")}, true},
      {"xor two of three",
       requirement_exclusive_or({has("A"), has("B"), has("C")}),
       {dataset("A"), dataset("B")},
       false},
      {"xor one", requirement_exclusive_or({has("A"), has("B"), has("C")}), {dataset("C")}, true},
      {"xor three of three",
       requirement_exclusive_or({has("A"), has("B"), has("C")}),
       {dataset("A"), dataset("B"), dataset("C")},
       false},
      {"xor repeated operand", requirement_exclusive_or({has("A"), has("A")}), {dataset("A")}, false},
      {"nested", requirement_and({has("A"), requirement_or({has("B"), requirement_and({})})}), {dataset("A")}, true},
      {"has unknown", requirement_has(unknown_a), {unknown_a}, false},
      {"hashing value differs",
       requirement_has(matching_id_hashing_requirement_flag(tessel::feature::HashingAlgorithm::Sha256Hex)),
       {matching_id_hashing_requirement_flag(std::nullopt)},
       false},
      {"hashing value equal",
       requirement_has(matching_id_hashing_requirement_flag(tessel::feature::HashingAlgorithm::Sha256Hex)),
       {matching_id_hashing_requirement_flag(tessel::feature::HashingAlgorithm::Sha256Hex)},
       true},
  };
  for (const EvaluationCase& c : cases) {
    EXPECT_EQ(evaluate_requirement_expression(c.expression, c.provided), c.holds) << c.label;
  }
}

TEST(RequirementExpressionEvaluation, ReadExpressionsEvaluateLikeBuiltOnes) {
  const auto read = [](const char* text) { return tessel::json::read<RequirementExpression>(text); };
  const std::vector<RequirementFlag> provided = {dataset("A")};
  // Equality with a built tree shows that reading yields the same structure, not merely the same
  // answer.
  EXPECT_EQ(read(R"({"or":[{"has":{"name":"A","details":{"type":"DATASET"}}}]})"), requirement_or({has("A")}));
  EXPECT_TRUE(evaluate_requirement_expression(read(has_a), provided));
  // Null details are read as unknown, so the expression fails even though the provided list holds
  // a flag with the same name and equally unknown details.
  EXPECT_FALSE(evaluate_requirement_expression(read(R"({"has":{"name":"A","details":null}})"),
                                               std::vector<RequirementFlag>{{"A", {}}}));
}

}  // namespace
