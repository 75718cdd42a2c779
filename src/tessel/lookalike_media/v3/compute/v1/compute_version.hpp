#pragma once

#include <array>
#include <span>
#include <string_view>

// What a lookalike compute version from v1 on takes from its own version; everything else is
// built alike.
namespace tessel::lookalike_media {

struct LookalikeMediaComputeVersion {
  std::string_view package_edition;  // the archive of the node "lumq_media_dcr"
  // The resource folders of the scripts, newest first: a script a version does not change is
  // looked up in the folders of the older ones. The views, which read JSON files alone, are
  // those of room v0.
  std::span<const std::string_view> script_folders;
  // Whether the leaf "activated_audiences.json" takes the publishing limit of the dataset leaves.
  bool rate_limited_activated_audiences = true;
};

inline constexpr std::array<std::string_view, 2> lookalike_media_compute_v1_script_folders{
    "lookalike_media/v3/compute/v1", "lookalike_media/v0"};
// The insights scripts ask the package for noise in place of rounded counts.
inline constexpr std::array<std::string_view, 3> lookalike_media_compute_v3_script_folders{
    "lookalike_media/v3/compute/v3", "lookalike_media/v3/compute/v1", "lookalike_media/v0"};

inline constexpr LookalikeMediaComputeVersion lookalike_media_compute_v1{
    .package_edition = "lookalike_media_v3_compute_v1", .script_folders = lookalike_media_compute_v1_script_folders};

// Compute v1 but for the limit on "activated_audiences.json".
inline constexpr LookalikeMediaComputeVersion lookalike_media_compute_v2{
    .package_edition = "lookalike_media_v3_compute_v1",
    .script_folders = lookalike_media_compute_v1_script_folders,
    .rate_limited_activated_audiences = false};

inline constexpr LookalikeMediaComputeVersion lookalike_media_compute_v3{
    .package_edition = "lookalike_media_v3_compute_v3",
    .script_folders = lookalike_media_compute_v3_script_folders,
    .rate_limited_activated_audiences = false};

}  // namespace tessel::lookalike_media
