/*
 * Builds and evaluates conditions over requirement flags, held as a tree whose inner nodes are
 * "or", "and" and "exclusiveOr" and whose leaves are "has". The builders wrap their operands by
 * alternative index, and evaluation walks the tree recursively, reading the children through
 * requirement_operands. The provided flags are turned into a set once at the top and shared by the
 * whole walk.
 */
#include "tessel/feature/requirement_expression.hpp"

#include <algorithm>
#include <utility>

#include "tessel/json/codec.hpp"

TESSEL_JSON_COMPILED_CODEC(, tessel::feature::RequirementExpression)
TESSEL_JSON_COMPILED_CODEC(, tessel::feature::ConsumerRequirements)

namespace tessel::feature {

RequirementExpression::~RequirementExpression() = default;

namespace {

using Operands = std::vector<RequirementExpression>;

// Three alternatives have the same vector type, so the index is the only thing that tells them
// apart; constructing by type would not compile.
template <std::size_t Kind>
RequirementExpression with_operands(Operands operands) {
  return RequirementExpression(std::in_place_index<Kind>, std::move(operands));
}

}  // namespace

RequirementExpression requirement_or(Operands operands) {
  return with_operands<RequirementExpression::Or>(std::move(operands));
}

RequirementExpression requirement_and(Operands operands) {
  return with_operands<RequirementExpression::And>(std::move(operands));
}

RequirementExpression requirement_exclusive_or(Operands operands) {
  return with_operands<RequirementExpression::ExclusiveOr>(std::move(operands));
}

RequirementExpression requirement_has(RequirementFlag flag) {
  return RequirementExpression(std::in_place_index<RequirementExpression::Has>, std::move(flag));
}

// The span points into `expression`, which must outlive it and stay unchanged meanwhile.
std::span<const RequirementExpression> requirement_operands(const RequirementExpression& expression) {
  switch (expression.index()) {
    case RequirementExpression::Or:
      return std::get<RequirementExpression::Or>(expression);
    case RequirementExpression::And:
      return std::get<RequirementExpression::And>(expression);
    case RequirementExpression::ExclusiveOr:
      return std::get<RequirementExpression::ExclusiveOr>(expression);
    default:
      return {};
  }
}

bool evaluate_requirement_expression(const RequirementExpression& expression,
                                     std::span<const RequirementFlag> provided) {
  // Builds the set here, outside the recursion; a caller with many expressions for the same flags
  // can build it once and use the other overload.
  return evaluate_requirement_expression(expression, RequirementFlagSet({provided}));
}

bool evaluate_requirement_expression(const RequirementExpression& expression, const RequirementFlagSet& provided) {
  // The leaf ends the recursion. Once it is handled, the default case below stands for
  // "exclusiveOr".
  if (expression.index() == RequirementExpression::Has) {
    return provided.contains(std::get<RequirementExpression::Has>(expression));
  }
  const auto operands = requirement_operands(expression);
  const auto holds = [&](const RequirementExpression& operand) {
    return evaluate_requirement_expression(operand, provided);
  };
  switch (expression.index()) {
    // Without operands "or" is false, "and" is true and "exclusiveOr" is false.
    case RequirementExpression::Or:
      return std::any_of(operands.begin(), operands.end(), holds);
    case RequirementExpression::And:
      return std::all_of(operands.begin(), operands.end(), holds);
    default:
      // Counts instead of chaining a binary exclusive or: three operands that all hold give 3 and
      // so false, where a chain would give true.
      return std::count_if(operands.begin(), operands.end(), holds) == 1;
  }
}

}  // namespace tessel::feature
