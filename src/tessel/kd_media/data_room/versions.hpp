#pragma once

// The compute versions of KD media DCRs; a creation input has the same versions.
namespace tessel::kd_media {

inline constexpr int first_compute_version = 0;
inline constexpr int latest_compute_version = 7;

// The first version of the second generation: its creation input has "enableDropInvalidRows",
// whose array form defaults positions 16 and 17 ("enableDropInvalidRows", "modelEvaluation"),
// and its rooms validate the publisher's datasets.
inline constexpr int first_drop_invalid_rows_version = 2;
// The first version whose DCRs record "FIXED_VALIDATION_DROP_DUPLICATES_BUG".
inline constexpr int first_fixed_validation_version = 3;
// The first version whose DCRs also record "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS".
inline constexpr int first_fixed_pandas_validation_version = 5;

// Whether the array form of version V's creation input may also leave out its last value,
// "hashMatchingIdWith" (an array of 26 values).
constexpr bool creation_array_defaults_hashing(int version) { return version == 4 || version == 7; }

}  // namespace tessel::kd_media
