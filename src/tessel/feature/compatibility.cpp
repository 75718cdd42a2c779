#include "tessel/feature/compatibility.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace tessel::feature {
namespace {

bool all_held_by(const std::vector<RequirementFlag>& flags, const Requirements& holder) {
  return std::all_of(flags.begin(), flags.end(),
                     [&](const RequirementFlag& flag) { return requirements_contain_flag(holder, flag); });
}

// The acceptor: an "or" of "has" for each optional flag, and an "or" of the top-level
// operands of the required expression, evaluated against `flag` alone.
bool accepts_on_its_own(const ConsumerRequirements& consumer, const RequirementFlag& flag) {
  if (flags_contain_flag(consumer.optional, flag)) return true;
  if (!consumer.required) return false;
  const std::span<const RequirementFlag> alone(&flag, 1);
  const RequirementExpression& required = *consumer.required;
  if (required.index() == RequirementExpression::Has) return evaluate_requirement_expression(required, alone);
  const auto operands = requirement_operands(required);
  return std::any_of(operands.begin(), operands.end(), [&](const RequirementExpression& operand) {
    return evaluate_requirement_expression(operand, alone);
  });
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

bool is_data_lab_compatible_with_lookalike_requirements(const Requirements& provides,
                                                        const Requirements& consumes) {
  return all_held_by(provides.required, consumes) && all_held_by(consumes.required, provides);
}

bool consumer_requirements_accept_provider(const ConsumerRequirements& consumer, const Requirements& provider) {
  if (consumer.required) {
    std::vector<RequirementFlag> all = provider.optional;
    all.insert(all.end(), provider.required.begin(), provider.required.end());
    if (!evaluate_requirement_expression(*consumer.required, all)) return false;
  }
  return std::all_of(provider.required.begin(), provider.required.end(),
                     [&](const RequirementFlag& flag) { return accepts_on_its_own(consumer, flag); });
}

}  // namespace tessel::feature
