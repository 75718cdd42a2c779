#pragma once

// The versions of lookalike media DCRs: the whole-room versions v0 to v2, and the compute
// versions v0 to v3 of the wrapper form v3; a creation input has the same versions.
namespace tessel::lookalike_media {

inline constexpr int first_room_version = 0;
inline constexpr int latest_room_version = 2;

inline constexpr int first_compute_version = 0;
inline constexpr int latest_compute_version = 3;

// The first compute version with a debug mode and a model evaluation.
inline constexpr int first_model_evaluation_version = 1;

}  // namespace tessel::lookalike_media
