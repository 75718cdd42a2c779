#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tessel/kd_media/data_room/dcr.hpp"
#include "tessel/media/creation.hpp"
#include "tessel/versioned/built_versions.hpp"

// The create steps of KD media DCRs. The built versions share one step: the version's
// candidate features give the feature list, the requirements are those of the media insights
// create steps, and the input's values move into the version's compute record.
namespace tessel::kd_media {

// The versions whose create steps this build has; the others are refused with
// "not available in this build".
using KdMediaCreateBuiltVersions = versioned::BuiltVersions<0, 1>;

// The features a create step writes: the candidates whose switch is on, in a fixed order.
std::vector<std::string> creation_features(const CreateKdMediaFields& input);

template <int V>
KdMediaDcr create_kd_media_dcr_at(CreateKdMediaInput<V> input) {
  KdMediaDcrInner inner;
  inner.features = creation_features(input);
  inner.consumes = media::media_creation_requirements(input.enable_insights, input.enable_lookalike_audiences,
                                                      input.matching_id_format, input.hash_matching_id_with);
  KdMediaComputeRecord<V> compute;
  compute.data_partner_emails = std::move(input.data_partner_emails);
  media::move_shared_creation_fields(std::move(input), compute);
  inner.compute.known.emplace(std::move(compute));
  return KdMediaDcr(std::move(inner));
}

// The create step of the input's version.
KdMediaDcr create_kd_media_dcr_for_version(CreateKdMedia input);

}  // namespace tessel::kd_media
