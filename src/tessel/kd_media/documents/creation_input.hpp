#pragma once

#include "tessel/json/describe.hpp"
#include "tessel/kd_media/documents/creation_record.hpp"
#include "tessel/kd_media/versions.hpp"
#include "tessel/versioned/versions.hpp"

// The creation input of a KD media DCR: that of one of the compute versions
// (creation_record.hpp).
namespace tessel::kd_media {

// The creation input of any version: {"v0": ...} to {"v7": ...}.
struct CreateKdMedia : versioned::Versions<first_compute_version, latest_compute_version, CreationInput> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<CreateKdMedia>) {
  return versioned::tagged_by_version<CreateKdMedia>("CreateKdMedia");
}

}  // namespace tessel::kd_media
