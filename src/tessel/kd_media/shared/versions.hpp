#pragma once

#include "tessel/versioned/version_table.hpp"

// The compute versions of KD media DCRs and what their documents are, read from the rows of
// versions.def; a creation input has the same versions.
namespace tessel::kd_media {

enum class KdMediaRoomGeneration { first, second };

// What a version has, the last column of versions.def.
enum class Switch {
  // The creation input's "enableDropInvalidRows", whose array form defaults positions 16 and 17
  // ("enableDropInvalidRows", "modelEvaluation"), and the validation of the publisher's datasets
  // (the second generation's).
  DropInvalidRows,
  // Validation v8 gives every dataset an environment of its own, whose report the publisher may
  // run; later generators share one environment, whose report every role but the model-quality
  // participant may run.
  ValidationEnvironmentPerDataset,
  // Data partners may also run the audiences ingestion report (which second-generation rooms do
  // not have).
  AudiencesIngestionReportGrants,
  FixedValidation,        // the DCR records "FIXED_VALIDATION_DROP_DUPLICATES_BUG"
  FixedPandasValidation,  // the DCR records "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS"
  // The creation array may also leave out its last value, "hashMatchingIdWith" (26 values).
  ArrayDefaultsHashing,
};

using Switches = versioned::Switches<Switch>;

// What the documents of a version are: its tag, the room generation its creation input
// belongs to, and its switches.
struct KdMediaDocumentVersion {
  int version;
  KdMediaRoomGeneration generation;
  Switches switches;
};

inline constexpr auto document_versions = versioned::table_of<KdMediaDocumentVersion>({
#define KD_MEDIA_VERSION(version, generation, edition, scripts, validation, switches) \
  {version, KdMediaRoomGeneration::generation, switches},
#include "tessel/kd_media/versions.def"
});

inline constexpr int first_compute_version = document_versions.first();
inline constexpr int latest_compute_version = document_versions.latest();

// Whether compute version V has `named`.
template <int V>
constexpr bool has(Switch named) {
  return document_versions.row(V).switches.has(named);
}

// The second generation's creation inputs are the ones with "enableDropInvalidRows".
static_assert(
    [] {
      for (const KdMediaDocumentVersion& row : document_versions) {
        if (row.switches.has(Switch::DropInvalidRows) != (row.generation == KdMediaRoomGeneration::second)) {
          return false;
        }
      }
      return true;
    }(),
    "the rows of the second generation are the ones with DropInvalidRows");

}  // namespace tessel::kd_media
