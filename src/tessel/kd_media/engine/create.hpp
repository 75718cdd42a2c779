#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tessel/kd_media/dcr.hpp"
#include "tessel/kd_media/versions.hpp"
#include "tessel/media/creation.hpp"

// The create steps of KD media DCRs. Every version shares one step: the version's candidate
// features give the feature list, the requirements are those of the media insights create
// steps (from v2 with dropping invalid rows supported), and the input's values move into the
// version's compute record.
namespace tessel::kd_media {

// The versions whose create steps this build has: those it compiles.
using CreateBuiltVersions = BuiltVersions;

// The features the create step of `version` writes: its candidates whose switch is on, in a
// fixed order.
std::vector<std::string> creation_features(const CreationFields& input, int version);

// What a DCR of `version` consumes from a data lab.
feature::ConsumerRequirements creation_requirements(const CreationFields& input, int version);

template <int V>
KdMediaDcr create_dcr_at(CreationInput<V> input) {
  KdMediaDcrInner inner;
  inner.features = creation_features(input, V);
  inner.consumes = creation_requirements(input, V);
  ComputeRecord<V> compute;
  compute.data_partner_emails = std::move(input.data_partner_emails);
  media::move_shared_creation_fields(std::move(input), compute);
  inner.compute.known.emplace(std::move(compute));
  return KdMediaDcr(std::move(inner));
}

// The create step of the input's version.
KdMediaDcr create_kd_media_dcr_for_version(CreateKdMedia input);

}  // namespace tessel::kd_media
