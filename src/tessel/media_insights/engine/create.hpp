#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/requirement_expression.hpp"
#include "tessel/media/creation.hpp"
#include "tessel/media_insights/dcr.hpp"

// The create step that every version runs on its creation input: the version's candidate
// features give the feature list, the requirements are built alike in every version, and
// the input's values move into the version's compute record with the rate-limit defaults.
namespace tessel::media_insights {

// The features a create step of `version` writes: the candidates of that version whose
// switch is on, in a fixed order.
std::vector<std::string> creation_features(const CreationFields& input, int version);

feature::ConsumerRequirements creation_requirements(const CreationFields& input);

// The sixteen compute fields moved from the input; absent rate limits take their defaults.
media::ComputeFields creation_compute_fields(CreationFields&& input);

// The create step of compute version V: a DCR whose compute is of version V. The switches
// live on only as features; from v2 the data partners move into the compute as given.
template <int V>
MediaInsightsDcr create_dcr_at(CreationInput<V> input) {
  MediaInsightsDcrInner inner;
  inner.features = creation_features(input, V);
  inner.consumes = creation_requirements(input);
  ComputeRecord<V> compute;
  if constexpr (has<V>(Switch::DataPartners)) compute.data_partner_emails = std::move(input.data_partner_emails);
  static_cast<media::ComputeFields&>(compute) = creation_compute_fields(std::move(input));
  inner.compute.known.emplace(std::move(compute));
  return MediaInsightsDcr(std::move(inner));
}

}  // namespace tessel::media_insights
