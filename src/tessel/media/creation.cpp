/*
 * Builds the dataset requirements of a media room from its creation settings. The optional flags
 * are a fixed list, while the required terms grow with the insights and lookalike switches and are
 * joined by one "and".
 */
#include "tessel/media/creation.hpp"

#include <string>
#include <string_view>

#include "tessel/feature/media_features.hpp"
#include "tessel/feature/requirement_flag.hpp"

namespace tessel::media {
namespace {

feature::RequirementExpression has_dataset(std::string_view flag) {
  return feature::requirement_has(feature::new_dataset_requirement_flag(std::string(flag)));
}

}  // namespace

feature::ConsumerRequirements media_creation_requirements(bool insights, bool lookalike,
                                                          feature::FormatType matching_id_format,
                                                          std::optional<feature::HashingAlgorithm> hashing) {
  feature::ConsumerRequirements consumes;
  consumes.optional = {
      feature::new_dataset_requirement_flag(std::string(feature::demographics_data_flag)),
      feature::new_dataset_requirement_flag(std::string(feature::embeddings_data_flag)),
      feature::new_dataset_requirement_flag(std::string(feature::segments_data_flag)),
      feature::new_supported_requirement_flag(std::string(feature::multiple_matching_id_flag)),
  };
  // Matching data, id format and hashing give three terms at least; insights and lookalike add one
  // each, so both together give five.
  std::vector<feature::RequirementExpression> required;
  required.push_back(has_dataset(feature::matching_data_flag));
  if (insights) required.push_back(has_dataset(feature::segments_data_flag));
  if (lookalike) {
    // With insights on as well, the segments term already satisfies this "or"; it matters for
    // lookalike alone, where embeddings can stand in for segments.
    required.push_back(feature::requirement_or(
        {has_dataset(feature::segments_data_flag), has_dataset(feature::embeddings_data_flag)}));
  }
  required.push_back(feature::requirement_has(feature::matching_id_format_requirement_flag(matching_id_format)));
  // This term is added without hashing too, the flag then being built from the empty optional.
  required.push_back(feature::requirement_has(feature::matching_id_hashing_requirement_flag(hashing)));
  consumes.required = feature::requirement_and(std::move(required));
  return consumes;
}

}  // namespace tessel::media
