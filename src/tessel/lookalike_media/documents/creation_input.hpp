#pragma once

#include <variant>

#include "tessel/json/describe.hpp"
#include "tessel/lookalike_media/documents/creation_record.hpp"
#include "tessel/lookalike_media/room/documents.hpp"
#include "tessel/lookalike_media/versions.hpp"
#include "tessel/versioned/versions.hpp"

// The creation input of a lookalike media DCR: a whole room of version v0 to v2, or the creation
// input of one of the compute versions v0 to v3 of the wrapper form (creation_record.hpp).
namespace tessel::lookalike_media {

// The creation input of a compute version: {"v0": ...} to {"v3": ...}.
struct CreateLookalikeMediaDcrCompute
    : versioned::Versions<first_compute_version, latest_compute_version, CreationInput> {
  using Versions::Versions;
};

constexpr auto describe(json::Type<CreateLookalikeMediaDcrCompute>) {
  return versioned::tagged_by_version<CreateLookalikeMediaDcrCompute>("CreateLookalikeMediaDcrCompute");
}

// {"v0": room}, {"v1": room}, {"v2": room} or {"v3": compute creation input}.
struct CreateLookalikeMediaDcr : std::variant<LookalikeMediaDataRoomV0, LookalikeMediaDataRoomV1,
                                              LookalikeMediaDataRoomV2, CreateLookalikeMediaDcrCompute> {
  using variant::variant;
};

constexpr auto describe(json::Type<CreateLookalikeMediaDcr>) {
  return json::externally_tagged("CreateLookalikeMediaDcr", json::newtype_variant("v0"), json::newtype_variant("v1"),
                                 json::newtype_variant("v2"), json::newtype_variant("v3"));
}

}  // namespace tessel::lookalike_media
