#include "tessel/validation/reused_rules.hpp"

namespace tessel::validation {

namespace {

ValidationConfigV0& kept_rules() {
  thread_local ValidationConfigV0 kept;
  return kept;
}

}  // namespace

ValidationConfigV0 take_kept_rules() { return std::move(kept_rules()); }

void keep_rules(ValidationConfigV0&& rules) { kept_rules() = std::move(rules); }

}  // namespace tessel::validation
