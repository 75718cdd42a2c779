#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/requirement_expression.hpp"
#include "tessel/media/compute_fields.hpp"
#include "tessel/versioned/version_table.hpp"

// What the create steps of the media families share: the candidate features with their
// switches, the requirements, and the move of a creation input's shared members into its
// compute record.
namespace tessel::media {

// A feature that the create steps of the versions with the switch `needs` (of the family's
// version table) write when `holds` is true of their input; without `needs`, those of every
// version. The media families each give their own conditions.
template <class Input, class Switch>
struct CreationFeatureSlot {
  std::string_view feature;
  bool (*holds)(const Input&);
  std::optional<Switch> needs = std::nullopt;
};

// The conditions of the switches that the media families' creation inputs share.
template <class Input>
constexpr bool always_written(const Input&) {
  return true;
}

template <class Input>
constexpr bool rate_limiting_on_publish_dataset(const Input& input) {  // true or absent
  return input.enable_rate_limiting_on_publish_dataset.value_or(true);
}

template <class Input>
constexpr bool model_evaluation_given(const Input& input) {  // present, whatever its lists hold
  return input.model_evaluation.has_value();
}

template <class Input>
constexpr bool debug_mode(const Input& input) {
  return input.enable_debug_mode;
}

// The features of the slots that a create step of a version with `switches` writes, in the
// slots' order.
template <class Input, class Switch, std::size_t N>
std::vector<std::string> slot_features(const CreationFeatureSlot<Input, Switch> (&slots)[N], const Input& input,
                                       versioned::Switches<Switch> switches) {
  std::vector<std::string> features;
  for (const CreationFeatureSlot<Input, Switch>& slot : slots) {
    if ((!slot.needs || switches.has(*slot.needs)) && slot.holds(input)) features.emplace_back(slot.feature);
  }
  return features;
}

// Optional: demographics, embeddings and segments datasets and multiple matching ids. Required:
// "and" of the matching data, the segments when insights are on, segments or embeddings when
// lookalike is on, then the matching id format and hashing.
feature::ConsumerRequirements media_creation_requirements(bool insights, bool lookalike,
                                                          feature::FormatType matching_id_format,
                                                          std::optional<feature::HashingAlgorithm> hashing);
// Moves the members that a media creation input and its compute record share: the room and its
// participants, the enclaves, the matching id settings, the model evaluation, and the rate
// limits, absent ones taking their defaults.
template <class Compute, class Input>
void move_shared_creation_fields(Input&& input, Compute& compute) {
  static_cast<Participants&>(compute) = std::move(static_cast<Participants&>(input));
  static_cast<Enclaves&>(compute) = std::move(static_cast<Enclaves&>(input));
  compute.matching_id_format = input.matching_id_format;
  compute.hash_matching_id_with = input.hash_matching_id_with;
  compute.model_evaluation = std::move(input.model_evaluation);
  compute.rate_limit_publish_data_window_seconds =
      input.rate_limit_publish_data_window_seconds.value_or(default_rate_limit_publish_data_window_seconds);
  compute.rate_limit_publish_data_num_per_window =
      input.rate_limit_publish_data_num_per_window.value_or(default_rate_limit_publish_data_num_per_window);
}

}  // namespace tessel::media
