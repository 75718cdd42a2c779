#pragma once

#include "tessel/versioned/version_table.hpp"

// The versions of lookalike media DCRs, read from the rows of versions.def: the whole-room
// versions, and the compute versions of the wrapper form; a creation input has the same
// versions.
namespace tessel::lookalike_media {

// What a whole-room version has, the last column of its row of versions.def.
enum class RoomSwitch {
  // The audiences and the matching ids are ingested apart ("ingest_audiences", then
  // "ingest_matching" over its output, in place of "ingest_matching_info"), and advertisers
  // and agencies read the copy of the audiences ingestion report.
  SeparateAudiencesIngestion,
  UniqueAudienceRows,  // the audiences validation requires each (matching id, audience type) row once
  // Every role may run "compute_audience_sizes" (without it the advertiser and the agency).
  AudienceSizesForEveryRole,
  // The agency may also edit "activated_audiences.json" (without it the advertiser alone).
  AgenciesEditActivatedAudiences,
};

// What a compute version has, the last column of its row of versions.def.
enum class ComputeSwitch {
  DebugAndModelEvaluation,        // the debug mode, the model evaluation and the timer report
  RateLimitedActivatedAudiences,  // the publishing limit on "activated_audiences.json"
  NoisyOutputs,  // the insights scripts ask the package for noise, and the creation writes "NOISY_OUTPUTS"
};

using RoomSwitches = versioned::Switches<RoomSwitch>;
using ComputeSwitches = versioned::Switches<ComputeSwitch>;

constexpr RoomSwitches switch_set(RoomSwitch named) { return named; }
constexpr ComputeSwitches switch_set(ComputeSwitch named) { return named; }

// What the documents of a version are: its tag and its switches.
template <class Switch>
struct LookalikeMediaDocumentVersion {
  int version;
  versioned::Switches<Switch> switches;
};

inline constexpr auto room_document_versions = versioned::table_of<LookalikeMediaDocumentVersion<RoomSwitch>>({
#define LOOKALIKE_MEDIA_ROOM(version, edition, mount, scripts, switches) {version, switches},
#define LOOKALIKE_MEDIA_COMPUTE(...)
#include "tessel/lookalike_media/versions.def"
});

inline constexpr auto compute_document_versions = versioned::table_of<LookalikeMediaDocumentVersion<ComputeSwitch>>({
#define LOOKALIKE_MEDIA_ROOM(...)
#define LOOKALIKE_MEDIA_COMPUTE(version, room, graph, edition, scripts, switches) {version, switches},
#include "tessel/lookalike_media/versions.def"
});

inline constexpr int first_room_version = room_document_versions.first();
inline constexpr int latest_room_version = room_document_versions.latest();

inline constexpr int first_compute_version = compute_document_versions.first();
inline constexpr int latest_compute_version = compute_document_versions.latest();

// Whether compute version V has `named`.
template <int V>
constexpr bool has(ComputeSwitch named) {
  return compute_document_versions.row(V).switches.has(named);
}

}  // namespace tessel::lookalike_media
