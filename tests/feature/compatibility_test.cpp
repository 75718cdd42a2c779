/*
 * Checks two questions: whether a data lab fits a lookalike DCR, and whether a consumer's
 * expression accepts a provider. Tables of labelled cases fix single rules, then random
 * requirements compare the second check with accepted_flag_by_flag, a plain evaluation of the same
 * definition, and a last test bounds the time on large input. In both checks the provider's
 * optional flags can meet a need, while its required flags must in turn be accepted by the other
 * side.
 */
#include "tessel/feature/compatibility.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tessel/json/json.hpp"

namespace {

using namespace tessel::feature;

RequirementFlag dataset(std::string name) { return new_dataset_requirement_flag(std::move(name)); }
RequirementExpression has(std::string name) { return requirement_has(dataset(std::move(name))); }
// It has the name of a dataset flag but no details. The cases below expect it to match nothing by
// name, not even an equal flag in the other side's optional list.
const RequirementFlag unknown_flag{"MATCHING_DATA", {}};

TEST(LegacyLookalikeRequirements, MatchingAndSegmentsWithTheIdFormatAndHashing) {
  // The comparison is on the whole text, so the order of the lists and keys is fixed as well. A
  // missing algorithm is written as the value UNHASHED and not left out.
  EXPECT_EQ(tessel::json::write(legacy_lookalike_media_requirements(FormatType::Email, std::nullopt)),
            R"({"optional":[{"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}},)"
            R"({"name":"EMBEDDINGS_DATA","details":{"type":"DATASET"}}],)"
            R"("required":[{"name":"MATCHING_DATA","details":{"type":"DATASET"}},)"
            R"({"name":"SEGMENTS_DATA","details":{"type":"DATASET"}},)"
            R"({"name":"MATCHING_DATA_USER_ID_FORMAT","details":{"type":"PROPERTY","value":"EMAIL"}},)"
            R"({"name":"MATCHING_DATA_USER_ID_HASHING_ALGORITHM","details":{"type":"PROPERTY","value":"UNHASHED"}}]})");
  // The hashing flag is the last required one, which back() relies on.
  EXPECT_EQ(legacy_lookalike_media_requirements(FormatType::String, HashingAlgorithm::Sha256Hex).required.back(),
            matching_id_hashing_requirement_flag(HashingAlgorithm::Sha256Hex));
}

// A data lab providing what an old lookalike DCR with e-mail ids, unhashed, needs.
Requirements email_unhashed_data_lab() {
  // These are the four flags that the DCR requires, with no optional ones, so a case can add a
  // single flag and the answer depends on that flag alone.
  return {.optional = {},
          .required = {dataset("MATCHING_DATA"), dataset("SEGMENTS_DATA"),
                       matching_id_format_requirement_flag(FormatType::Email),
                       matching_id_hashing_requirement_flag(std::nullopt)}};
}

Requirements with_required(Requirements requirements, RequirementFlag flag) {
  // requirements is a copy, so each case changes its own and leaves the shared values as they
  // were.
  requirements.required.push_back(std::move(flag));
  return requirements;
}

Requirements with_optional(Requirements requirements, RequirementFlag flag) {
  requirements.optional.push_back(std::move(flag));
  return requirements;
}

TEST(LookalikeCompatibility, BothRequiredListsMustBeHeldByTheOtherSide) {
  const Requirements email_unhashed = legacy_lookalike_media_requirements(FormatType::Email, std::nullopt);
  const Requirements email_hashed = legacy_lookalike_media_requirements(FormatType::Email, HashingAlgorithm::Sha256Hex);
  const Requirements phone_unhashed = legacy_lookalike_media_requirements(FormatType::PhoneNumberE164, std::nullopt);
  const Requirements empty;
  struct Case {
    const char* label;
    Requirements provides;
    Requirements consumes;
    bool compatible;
  };
  // Two conditions decide each case: the flags the DCR requires must be among the data lab's,
  // required or optional, and the flags the data lab requires must be among the DCR's, required or
  // optional. DEMOGRAPHICS_DATA passes because the DCR has it as optional; MULTIPLE_MATCHING_ID
  // fails only where the data lab requires it.
  const Case cases[] = {
      {"exact fit", email_unhashed_data_lab(), email_unhashed, true},
      {"hashing differs", email_unhashed_data_lab(), email_hashed, false},
      {"format differs", email_unhashed_data_lab(), phone_unhashed, false},
      {"required flag the DCR can use", with_required(email_unhashed_data_lab(), dataset("DEMOGRAPHICS_DATA")),
       email_unhashed, true},
      {"required flag the DCR names nowhere",
       with_required(email_unhashed_data_lab(), new_supported_requirement_flag("MULTIPLE_MATCHING_ID")), email_unhashed,
       false},
      {"optional flag the DCR names nowhere",
       with_optional(email_unhashed_data_lab(), new_supported_requirement_flag("MULTIPLE_MATCHING_ID")), email_unhashed,
       true},
      {"DCR requirement only optional in the data lab",
       {.optional = {dataset("SEGMENTS_DATA")},
        .required = {dataset("MATCHING_DATA"), matching_id_format_requirement_flag(FormatType::Email),
                     matching_id_hashing_requirement_flag(std::nullopt)}},
       email_unhashed,
       true},
      {"DCR requirement missing", {.optional = {}, .required = {dataset("MATCHING_DATA")}}, email_unhashed, false},
      {"unknown details in the data lab's required list", with_required(email_unhashed_data_lab(), unknown_flag),
       with_optional(email_unhashed, unknown_flag), false},
      {"empty DCR, empty data lab", empty, empty, true},
      {"empty DCR, data lab with only optional flags", {.optional = {dataset("A")}, .required = {}}, empty, true},
      {"empty DCR, data lab with a required flag", {.optional = {}, .required = {dataset("A")}}, empty, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_data_lab_compatible_with_lookalike_requirements(c.provides, c.consumes), c.compatible) << c.label;
  }
}

TEST(ConsumerCompatibility, TheExpressionMustHoldAndEachRequiredFlagBeAccepted) {
  struct Case {
    const char* label;
    ConsumerRequirements consumer;
    Requirements provider;
    bool compatible;
  };
  const auto consumer = [](std::vector<RequirementFlag> optional, std::optional<RequirementExpression> required) {
    return ConsumerRequirements{.optional = std::move(optional), .required = std::move(required)};
  };
  const auto provider = [](std::vector<RequirementFlag> optional, std::vector<RequirementFlag> required) {
    return Requirements{.optional = std::move(optional), .required = std::move(required)};
  };
  const auto a_and_b_or_c = requirement_and({has("A"), requirement_or({has("B"), has("C")})});
  // The inner "and" is one operand of the outer one. With A, B and C required by the provider the
  // expression holds, yet B alone makes neither has A nor the inner "and" true, so B is refused
  // unless the consumer lists it as optional.
  const auto a_and_b_and_c = requirement_and({has("A"), requirement_and({has("B"), has("C")})});
  // Optional flags of the provider count towards the expression but need no acceptance. An empty
  // "and" holds for whatever flags there are and so accepts even one without details, while an
  // empty "or" never holds.
  const Case cases[] = {
      {"nothing asked, nothing required", consumer({}, std::nullopt), provider({dataset("A")}, {}), true},
      {"nothing asked, a flag required", consumer({}, std::nullopt), provider({}, {dataset("A")}), false},
      {"nothing asked, the required flag optional for the consumer", consumer({dataset("A")}, std::nullopt),
       provider({}, {dataset("A")}), true},
      {"has: its flag", consumer({}, has("MATCHING_DATA")), provider({}, {dataset("MATCHING_DATA")}), true},
      {"has: a flag more", consumer({}, has("MATCHING_DATA")),
       provider({}, {dataset("MATCHING_DATA"), dataset("SEGMENTS_DATA")}), false},
      {"has: a flag more, optional for the consumer", consumer({dataset("SEGMENTS_DATA")}, has("MATCHING_DATA")),
       provider({}, {dataset("MATCHING_DATA"), dataset("SEGMENTS_DATA")}), true},
      {"has: provided only as optional", consumer({}, has("MATCHING_DATA")), provider({dataset("MATCHING_DATA")}, {}),
       true},
      {"has: not provided", consumer({}, has("MATCHING_DATA")), provider({}, {}), false},
      {"and with or: required A and C", consumer({}, a_and_b_or_c), provider({}, {dataset("A"), dataset("C")}), true},
      {"and with or: required A, C optional", consumer({}, a_and_b_or_c), provider({dataset("C")}, {dataset("A")}),
       true},
      {"and with or: neither B nor C", consumer({}, a_and_b_or_c), provider({}, {dataset("A")}), false},
      {"nested and: B and C not accepted alone", consumer({}, a_and_b_and_c),
       provider({}, {dataset("A"), dataset("B"), dataset("C")}), false},
      {"nested and: B and C optional for the consumer", consumer({dataset("B"), dataset("C")}, a_and_b_and_c),
       provider({}, {dataset("A"), dataset("B"), dataset("C")}), true},
      {"nested and: B and C only optional in the data lab", consumer({}, a_and_b_and_c),
       provider({dataset("B"), dataset("C")}, {dataset("A")}), true},
      {"exclusiveOr: both provided", consumer({}, requirement_exclusive_or({has("B"), has("C")})),
       provider({}, {dataset("B"), dataset("C")}), false},
      {"exclusiveOr: one provided", consumer({}, requirement_exclusive_or({has("B"), has("C")})),
       provider({dataset("B")}, {}), true},
      {"exclusiveOr operand accepts a flag one of its operands accepts",
       consumer({}, requirement_and({requirement_exclusive_or({has("B"), has("C")})})), provider({}, {dataset("C")}),
       true},
      {"top-level or: each operand on its own", consumer({}, requirement_or({has("A"), has("B")})),
       provider({}, {dataset("A"), dataset("B")}), true},
      {"unknown details, has and or operands", consumer({}, requirement_and({has("A"), requirement_or({has("B")})})),
       provider({}, {dataset("A"), dataset("B"), unknown_flag}), false},
      {"unknown details, accepted by an empty and", consumer({}, requirement_or({requirement_and({})})),
       provider({}, {unknown_flag}), true},
      {"unknown details, optional for the consumer", consumer({unknown_flag}, std::nullopt),
       provider({}, {unknown_flag}), false},
      {"empty or never holds", consumer({}, requirement_or({})), provider({}, {}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consumer_requirements_accept_provider(c.consumer, c.provider), c.compatible) << c.label;
  }
}

// The check's definition evaluated flag by flag, to compare the one-walk answers with.
bool accepted_flag_by_flag(const ConsumerRequirements& consumer, const Requirements& provider) {
  // The expression is judged on the provider's flags together, optional and required; without an
  // expression this step passes.
  std::vector<RequirementFlag> all = provider.optional;
  all.insert(all.end(), provider.required.begin(), provider.required.end());
  if (consumer.required && !evaluate_requirement_expression(*consumer.required, all)) return false;
  for (const RequirementFlag& flag : provider.required) {
    // Each required flag is then judged on its own, as a list of one.
    const std::span<const RequirementFlag> alone(&flag, 1);
    bool accepted = flags_contain_flag(consumer.optional, flag);
    if (!accepted && consumer.required) {
      const RequirementExpression& required = *consumer.required;
      // A has is tried as it stands; another expression is split into its operands, one level
      // deep. For and(has A, has B) the whole would fail on A alone, but its first operand accepts
      // A.
      if (required.index() == RequirementExpression::Has) {
        accepted = evaluate_requirement_expression(required, alone);
      } else {
        for (const RequirementExpression& operand : requirement_operands(required)) {
          accepted = accepted || evaluate_requirement_expression(operand, alone);
        }
      }
    }
    if (!accepted) return false;
  }
  return true;
}

TEST(ConsumerCompatibility, AgreesWithTheFlagByFlagDefinitionOnRandomRequirements) {
  // The fixed seed gives the same numbers on each run, and the plain remainder keeps them the same
  // across standard libraries, which a distribution would not promise. pick(n) gives 0 to n - 1
  // and needs n above 0.
  std::mt19937 random(44);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto flag = [&] {
    // Four names with five forms of details (none, supported, property x or y, dataset) make 20
    // flags, few enough for the two sides to meet often.
    const std::string name(1, static_cast<char>('A' + pick(4)));
    switch (pick(4)) {
      case 0:
        return RequirementFlag{name, {}};
      case 1:
        return new_supported_requirement_flag(name);
      case 2:
        return new_property_requirement_flag(name, pick(2) ? "x" : "y");
      default:
        return dataset(name);
    }
  };
  const auto flags = [&](int most) {
    std::vector<RequirementFlag> list;
    for (int i = pick(most + 1); i > 0; --i) list.push_back(flag());
    return list;
  };
  // std::function gives the lambda a name that it can call itself by. At depth 0 a has is certain,
  // which ends the recursion; above that, one in three is a has.
  std::function<RequirementExpression(int)> expression = [&](int depth) {
    if (depth == 0 || pick(3) == 0) return requirement_has(flag());
    std::vector<RequirementExpression> operands;
    // Zero to three operands, so empty groups are tried too.
    for (int i = pick(4); i > 0; --i) operands.push_back(expression(depth - 1));
    switch (pick(3)) {
      case 0:
        return requirement_or(std::move(operands));
      case 1:
        return requirement_and(std::move(operands));
      default:
        return requirement_exclusive_or(std::move(operands));
    }
  };
  int compatible = 0;
  for (int round = 0; round < 20000; ++round) {
    ConsumerRequirements consumer{.optional = flags(2), .required = std::nullopt};
    // About one round in five has no expression, so that acceptance by the optional list alone is
    // tried.
    if (pick(5) != 0) consumer.required = expression(3);
    const Requirements provider{.optional = flags(3), .required = flags(3)};
    const bool expected = accepted_flag_by_flag(consumer, provider);
    compatible += expected;
    // Stops at the first difference and prints its round, which the fixed seed makes repeatable.
    ASSERT_EQ(consumer_requirements_accept_provider(consumer, provider), expected) << round;
  }
  EXPECT_GT(compatible, 500);  // both answers occur often
  EXPECT_LT(compatible, 19500);
}

// Each side's flags are hashed once: 100,000 flags against an "and" of 100,000 "has" (flag by
// flag, tens of seconds) take milliseconds.
TEST(Compatibility, ManyFlagsAreCheckedInLinearTime) {
  constexpr int count = 100000;
  Requirements data_lab;
  std::vector<RequirementExpression> operands;
  for (int i = 0; i < count; ++i) {
    data_lab.required.push_back(dataset("FLAG_" + std::to_string(i)));
    // The operands run in the reverse order of the flags: FLAG_0 stands opposite has FLAG_99999,
    // so the pairs cannot be found by walking both lists in step.
    operands.push_back(has("FLAG_" + std::to_string(count - 1 - i)));
  }
  const ConsumerRequirements consumer{.optional = {}, .required = requirement_and(std::move(operands))};
  // Copies the flags before EXTRA is added, so the two sides are equal at first and differ by one
  // flag later.
  const Requirements lookalike{.optional = {}, .required = data_lab.required};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(consumer_requirements_accept_provider(consumer, data_lab));
  EXPECT_TRUE(is_data_lab_compatible_with_lookalike_requirements(data_lab, lookalike));
  // One flag that neither the consumer nor the DCR names must turn both answers to false, though
  // the other 100,000 still match.
  data_lab.required.push_back(dataset("EXTRA"));
  EXPECT_FALSE(consumer_requirements_accept_provider(consumer, data_lab));
  EXPECT_FALSE(is_data_lab_compatible_with_lookalike_requirements(data_lab, lookalike));
  // Generous: quadratic checks need minutes here, even unloaded.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
