/*
 * Answers questions about an audience whichever of its three kinds it holds, and reads one from
 * JSON text. The ids handed out refer to the audience's own strings, so they go stale when it is
 * changed or destroyed.
 */
#include "tessel/kd_media/audience/audience.hpp"

#include "tessel/json/json.hpp"

namespace tessel::kd_media {

const std::string& audience_id(const Audience& audience) {
  // The spelled-out return type keeps this a reference; plain deduction would copy the id and
  // leave the caller with a dangling one.
  return std::visit([](const auto& kind) -> const std::string& { return kind.id; }, audience);
}

bool is_lookalike_audience(const Audience& audience) { return std::holds_alternative<LookalikeAudience>(audience); }

std::vector<std::string_view> audience_references(const Audience& audience) {
  std::vector<std::string_view> references;
  if (const auto* lookalike = std::get_if<LookalikeAudience>(&audience)) {
    references.push_back(lookalike->source_ref);
  } else if (const auto* rule_based = std::get_if<RuleBasedAudience>(&audience)) {
    references.push_back(rule_based->source_ref);
    if (rule_based->combine) {
      for (const AudienceCombinator& combinator : *rule_based->combine) references.push_back(combinator.source_ref);
    }
  }
  return references;
}

Audience read_audience(std::string_view text) { return json::read<Audience>(text); }

}  // namespace tessel::kd_media
