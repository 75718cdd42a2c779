#pragma once

#include <cstddef>

#include "tessel/versioned/version_table.hpp"

// The compute versions of KD media DCRs and what their documents are, read from the rows of
// versions.def; a creation input has the same versions.
namespace tessel::kd_media {

enum class KdMediaRoomGeneration { first, second };

// What the documents of a version are: its tag, the room generation its creation input
// belongs to, and the flags its create step records.
struct KdMediaDocumentVersion {
  int version;
  KdMediaRoomGeneration generation;
  bool fixed_validation;
  bool fixed_pandas_validation;
  bool creation_array_defaults_hashing;
};

inline constexpr KdMediaDocumentVersion document_versions[] = {
#define KD_MEDIA_VERSION(version, generation, edition, scripts, validation, environment_per_dataset, report_grants, \
                         fixed_validation, fixed_pandas_validation, array_defaults_hashing)                         \
  {version, KdMediaRoomGeneration::generation, fixed_validation, fixed_pandas_validation, array_defaults_hashing},
#include "tessel/kd_media/versions.def"
#undef KD_MEDIA_VERSION
};

static_assert(versioned::consecutive_versions(document_versions), "versions.def lists every version once, in order");

inline constexpr int first_compute_version = document_versions[0].version;
inline constexpr int latest_compute_version = document_versions[std::size(document_versions) - 1].version;

// The first version whose row has `holds`; every later row must have it too.
template <class Holds>
constexpr int first_version_where(Holds holds) {
  int first = latest_compute_version + 1;
  for (const KdMediaDocumentVersion& row : document_versions) {
    if (holds(row) && first > latest_compute_version) first = row.version;
    if (!holds(row) && first <= latest_compute_version) return -1;
  }
  return first;
}

// The first version of the second generation: its creation input has "enableDropInvalidRows",
// whose array form defaults positions 16 and 17 ("enableDropInvalidRows", "modelEvaluation"),
// and its rooms validate the publisher's datasets.
inline constexpr int first_drop_invalid_rows_version = first_version_where(
    [](const KdMediaDocumentVersion& row) { return row.generation == KdMediaRoomGeneration::second; });
// The first version whose DCRs record "FIXED_VALIDATION_DROP_DUPLICATES_BUG".
inline constexpr int first_fixed_validation_version =
    first_version_where([](const KdMediaDocumentVersion& row) { return row.fixed_validation; });
// The first version whose DCRs also record "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS".
inline constexpr int first_fixed_pandas_validation_version =
    first_version_where([](const KdMediaDocumentVersion& row) { return row.fixed_pandas_validation; });

static_assert(first_drop_invalid_rows_version > 0 && first_fixed_validation_version > 0 &&
                  first_fixed_pandas_validation_version > 0,
              "once a version has a generation or a flag, every later one has it too");

// Whether the array form of version V's creation input may also leave out its last value,
// "hashMatchingIdWith" (an array of 26 values).
constexpr bool creation_array_defaults_hashing(int version) {
  return versioned::row_of(document_versions, version).creation_array_defaults_hashing;
}

}  // namespace tessel::kd_media
