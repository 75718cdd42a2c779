#include "tessel/feature/compatibility.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessel::feature {
namespace {

bool all_held_by(const std::vector<RequirementFlag>& flags, const RequirementFlagSet& holder) {
  return std::all_of(flags.begin(), flags.end(), [&](const RequirementFlag& flag) { return holder.contains(flag); });
}

// What an expression answers when it is evaluated against one flag alone: `named` for the
// flags that one of its "has" names, `otherwise` for every other flag. Found for all flags in
// one walk, so that checking many flags does not evaluate the expression once per flag.
struct SingleFlagAnswers {
  bool otherwise = false;
  std::unordered_map<const RequirementFlag*, bool, RequirementFlagHash, RequirementFlagMatch> named;
};

SingleFlagAnswers has_answers(const RequirementFlag& flag) {
  SingleFlagAnswers answers;
  if (flag.details.known) answers.named.emplace(&flag, true);  // unknown details match nothing
  return answers;
}

// Combines the operands' answers by counting, per flag, the operands that hold.
SingleFlagAnswers combined_answers(RequirementExpression::Kind kind, const std::vector<SingleFlagAnswers>& operands) {
  const auto holds = [&](std::size_t count) {
    switch (kind) {
      case RequirementExpression::Or:
        return count > 0;
      case RequirementExpression::And:
        return count == operands.size();
      default:
        return count == 1;
    }
  };
  std::size_t otherwise_count = 0;
  std::unordered_map<const RequirementFlag*, std::ptrdiff_t, RequirementFlagHash, RequirementFlagMatch> difference;
  for (const SingleFlagAnswers& operand : operands) {
    otherwise_count += operand.otherwise;
    for (const auto& [flag, answer] : operand.named) {
      difference[flag] += static_cast<std::ptrdiff_t>(answer) - static_cast<std::ptrdiff_t>(operand.otherwise);
    }
  }
  SingleFlagAnswers answers;
  answers.otherwise = holds(otherwise_count);
  answers.named.reserve(difference.size());
  for (const auto& [flag, delta] : difference) {
    answers.named.emplace(flag, holds(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(otherwise_count) + delta)));
  }
  return answers;
}

SingleFlagAnswers single_flag_answers(const RequirementExpression& expression) {
  if (expression.index() == RequirementExpression::Has) {
    return has_answers(std::get<RequirementExpression::Has>(expression));
  }
  std::vector<SingleFlagAnswers> operands;
  for (const RequirementExpression& operand : requirement_operands(expression)) {
    operands.push_back(single_flag_answers(operand));
  }
  return combined_answers(static_cast<RequirementExpression::Kind>(expression.index()), operands);
}

// The acceptor: an "or" of "has" for each optional flag and of the top-level operands of the
// required expression (the expression itself when it is a "has"), for one flag alone.
SingleFlagAnswers acceptor_answers(const ConsumerRequirements& consumer) {
  std::vector<SingleFlagAnswers> alternatives;
  for (const RequirementFlag& flag : consumer.optional) alternatives.push_back(has_answers(flag));
  if (consumer.required) {
    const RequirementExpression& required = *consumer.required;
    if (required.index() == RequirementExpression::Has) {
      alternatives.push_back(single_flag_answers(required));
    } else {
      for (const RequirementExpression& operand : requirement_operands(required)) {
        alternatives.push_back(single_flag_answers(operand));
      }
    }
  }
  return combined_answers(RequirementExpression::Or, alternatives);
}

bool answer_for(const SingleFlagAnswers& answers, const RequirementFlag& flag) {
  if (!flag.details.known) return answers.otherwise;
  const auto found = answers.named.find(&flag);
  return found == answers.named.end() ? answers.otherwise : found->second;
}

}  // namespace

Requirements legacy_lookalike_media_requirements(FormatType matching_id_format,
                                                 std::optional<HashingAlgorithm> hashing) {
  return {
      .optional = {new_dataset_requirement_flag(std::string(demographics_data_flag)),
                   new_dataset_requirement_flag(std::string(embeddings_data_flag))},
      .required = {new_dataset_requirement_flag(std::string(matching_data_flag)),
                   new_dataset_requirement_flag(std::string(segments_data_flag)),
                   matching_id_format_requirement_flag(matching_id_format),
                   matching_id_hashing_requirement_flag(hashing)},
  };
}

bool is_data_lab_compatible_with_lookalike_requirements(const Requirements& provides, const Requirements& consumes) {
  return all_held_by(provides.required, RequirementFlagSet({consumes.optional, consumes.required})) &&
         all_held_by(consumes.required, RequirementFlagSet({provides.optional, provides.required}));
}

bool consumer_requirements_accept_provider(const ConsumerRequirements& consumer, const Requirements& provider) {
  if (consumer.required && !evaluate_requirement_expression(
                               *consumer.required, RequirementFlagSet({provider.optional, provider.required}))) {
    return false;
  }
  if (provider.required.empty()) return true;
  const SingleFlagAnswers acceptor = acceptor_answers(consumer);
  return std::all_of(provider.required.begin(), provider.required.end(),
                     [&](const RequirementFlag& flag) { return answer_for(acceptor, flag); });
}

}  // namespace tessel::feature
