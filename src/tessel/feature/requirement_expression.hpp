#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "tessel/feature/requirement_flag.hpp"
#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"

// What a media insights or KD media DCR needs from a data lab: optional flags and one
// condition over the flags the data lab provides.
namespace tessel::feature {

// "or", "and" and "exclusiveOr" over operand expressions, or "has" of one flag. The
// alternatives are addressed by the indices of `Kind`.
struct RequirementExpression : std::variant<std::vector<RequirementExpression>, std::vector<RequirementExpression>,
                                            std::vector<RequirementExpression>, RequirementFlag> {
  using variant::variant;
  // Destroyed in requirement_expression.cpp: the recursive destruction is compiled there once.
  RequirementExpression() = default;
  RequirementExpression(const RequirementExpression&) = default;
  RequirementExpression(RequirementExpression&&) = default;
  RequirementExpression& operator=(const RequirementExpression&) = default;
  RequirementExpression& operator=(RequirementExpression&&) = default;
  ~RequirementExpression();
  enum Kind : std::size_t { Or, And, ExclusiveOr, Has };
};

constexpr auto describe(json::Type<RequirementExpression>) {
  return json::externally_tagged("RequirementExpression", json::newtype_variant("or"), json::newtype_variant("and"),
                                 json::newtype_variant("exclusiveOr"), json::newtype_variant("has"));
}

RequirementExpression requirement_or(std::vector<RequirementExpression> operands);
RequirementExpression requirement_and(std::vector<RequirementExpression> operands);
RequirementExpression requirement_exclusive_or(std::vector<RequirementExpression> operands);
RequirementExpression requirement_has(RequirementFlag flag);

// The operands of an "or", "and" or "exclusiveOr"; none for a "has".
std::span<const RequirementExpression> requirement_operands(const RequirementExpression& expression);

struct ConsumerRequirements {
  std::vector<RequirementFlag> optional;
  std::optional<RequirementExpression> required;  // absent: no condition
  bool operator==(const ConsumerRequirements&) const = default;
};

constexpr auto describe(json::Type<ConsumerRequirements>) {
  return json::record("ConsumerRequirements", json::field("optional", &ConsumerRequirements::optional),
                      json::field("required", &ConsumerRequirements::required));
}

// Whether `expression` holds for the `provided` flags: "has" when a provided flag matches
// its flag, "or" when some operand holds, "and" when all do, "exclusiveOr" when exactly one
// does. Only which flags match counts, not their order or repeats.
bool evaluate_requirement_expression(const RequirementExpression& expression,
                                     std::span<const RequirementFlag> provided);
bool evaluate_requirement_expression(const RequirementExpression& expression, const RequirementFlagSet& provided);

}  // namespace tessel::feature

// Read and written by every media DCR and request, compiled once (requirement_expression.cpp).
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::RequirementExpression)
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::ConsumerRequirements)
