#pragma once

// The compute versions of KD media DCRs; a creation input has the same versions.
namespace tessel::kd_media {

inline constexpr int first_compute_version = 0;
inline constexpr int latest_compute_version = 7;

// The first version whose creation input has "enableDropInvalidRows".
inline constexpr int first_drop_invalid_rows_version = 2;

}  // namespace tessel::kd_media
