#pragma once

#include <array>
#include <span>
#include <string_view>

// What a lookalike compute version from v1 on takes from its own version (the columns of its
// row of versions.def); everything else is built alike.
namespace tessel::lookalike_media {

struct ComputeVersion {
  std::string_view package_edition;  // the archive of the node "lumq_media_dcr"
  // The resource folders of the scripts, newest first: a script a version does not change is
  // looked up in the folders of the older ones. The views, which read JSON files alone, are
  // those of room v0.
  std::span<const std::string_view> script_folders;
  // Whether the leaf "activated_audiences.json" takes the publishing limit of the dataset leaves.
  bool rate_limited_activated_audiences;
};

// The script folder sets of the column "scripts": none for a compute built on a room's graph.
inline constexpr std::span<const std::string_view> compute_none_script_folders{};
inline constexpr std::array<std::string_view, 2> compute_v1_script_folders{"lookalike_media/v3/compute/v1",
                                                                           "lookalike_media/v0"};
// The insights scripts ask the package for noise in place of rounded counts.
inline constexpr std::array<std::string_view, 3> compute_v3_script_folders{
    "lookalike_media/v3/compute/v3", "lookalike_media/v3/compute/v1", "lookalike_media/v0"};

}  // namespace tessel::lookalike_media
