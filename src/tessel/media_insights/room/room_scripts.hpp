#pragma once

#include <array>
#include <string_view>

// The resource folders of a room's scripts, newest first, one set per change of their texts;
// the column "scripts" of versions.def names the set of each version. A script a set's newest
// folder does not hold is the one of the older folders.
namespace tessel::media_insights {

inline constexpr std::array<std::string_view, 1> script_folders_v0{"media_insights/v0"};

// v1 hands the hiding of absolute values on.
inline constexpr std::array<std::string_view, 2> script_folders_v1{"media_insights/v1", "media_insights/v0"};

// v2 adds the advertiser's own download of audience users; the user lists know which audiences
// are published.
inline constexpr std::array<std::string_view, 3> script_folders_v2{"media_insights/v2", "media_insights/v1",
                                                                   "media_insights/v0"};

// v3 adds exclusion targeting and scores the lookalike models once more to compare the model
// types for the model-quality report.
inline constexpr std::array<std::string_view, 4> script_folders_v3{"media_insights/v3", "media_insights/v2",
                                                                   "media_insights/v1", "media_insights/v0"};

// v4 runs on the Spark package.
inline constexpr std::array<std::string_view, 5> script_folders_v4{
    "media_insights/v4", "media_insights/v3", "media_insights/v2", "media_insights/v1", "media_insights/v0"};

}  // namespace tessel::media_insights
