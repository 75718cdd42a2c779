#pragma once

#include <cstddef>
#include <iterator>

#include "tessel/versioned/version_table.hpp"

// The versions of lookalike media DCRs, read from the rows of versions.def: the whole-room
// versions, and the compute versions of the wrapper form; a creation input has the same
// versions.
namespace tessel::lookalike_media {

// What the documents of a version are: its tag and, for a compute version, its fields.
struct LookalikeMediaDocumentVersion {
  int version;
  bool debug_and_model_evaluation = false;
  bool noisy_outputs = false;
};

inline constexpr LookalikeMediaDocumentVersion room_document_versions[] = {
#define LOOKALIKE_MEDIA_ROOM(version, ...) {version},
#define LOOKALIKE_MEDIA_COMPUTE(...)
#include "tessel/lookalike_media/versions.def"
#undef LOOKALIKE_MEDIA_COMPUTE
#undef LOOKALIKE_MEDIA_ROOM
};

inline constexpr LookalikeMediaDocumentVersion compute_document_versions[] = {
#define LOOKALIKE_MEDIA_ROOM(...)
#define LOOKALIKE_MEDIA_COMPUTE(version, room_graph, edition, scripts, debug_and_model_evaluation, \
                                rate_limited_activated_audiences, noisy_outputs)                   \
  {version, debug_and_model_evaluation, noisy_outputs},
#include "tessel/lookalike_media/versions.def"
#undef LOOKALIKE_MEDIA_COMPUTE
#undef LOOKALIKE_MEDIA_ROOM
};

static_assert(versioned::consecutive_versions(room_document_versions) &&
                  versioned::consecutive_versions(compute_document_versions),
              "versions.def lists every room and compute version once, in order");

inline constexpr int first_room_version = room_document_versions[0].version;
inline constexpr int latest_room_version = room_document_versions[std::size(room_document_versions) - 1].version;

inline constexpr int first_compute_version = compute_document_versions[0].version;
inline constexpr int latest_compute_version =
    compute_document_versions[std::size(compute_document_versions) - 1].version;

// The first compute version with a debug mode and a model evaluation.
inline constexpr int first_model_evaluation_version = versioned::first_version_with(
    compute_document_versions, &LookalikeMediaDocumentVersion::debug_and_model_evaluation);

// The first compute version whose creation writes "NOISY_OUTPUTS".
inline constexpr int first_noisy_outputs_version =
    versioned::first_version_with(compute_document_versions, &LookalikeMediaDocumentVersion::noisy_outputs);

static_assert(versioned::kept_once_set(compute_document_versions,
                                       &LookalikeMediaDocumentVersion::debug_and_model_evaluation) &&
                  versioned::kept_once_set(compute_document_versions, &LookalikeMediaDocumentVersion::noisy_outputs),
              "once a compute version has the debug mode or noisy outputs, every later one has them");

}  // namespace tessel::lookalike_media
