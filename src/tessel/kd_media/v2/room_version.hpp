#pragma once

#include <array>
#include <span>
#include <string_view>

#include "tessel/kd_media/data_room/versions.hpp"

// The rooms of the second generation of KD media (compute v2 to v7): one node graph, one set of
// programs and one set of grants, each version a row of this table.
namespace tessel::kd_media {

struct KdMediaSecondGenerationVersion {
  int validation_version;             // the generator that validates the four datasets
  std::string_view package_edition;   // the analytics package the room carries
  // The resource folders of the room's programs, newest first: the version's own variants,
  // then the second generation's programs.
  std::span<const std::string_view> script_folders;
  // Validation v8 gives every dataset an environment of its own, whose report the publisher
  // may run; later generators share one environment, whose report every role but the
  // model-quality participant may run.
  bool validation_environment_per_dataset;
  // With data partners, they may also run the audiences ingestion report (which these rooms
  // do not have).
  bool audiences_ingestion_report_grants;
};

inline constexpr int first_second_generation_version = 2;

inline constexpr std::array<std::string_view, 1> second_generation_script_folders{"kd_media/v2"};
// v7's Spark session sizes itself: the programs that opened it over their input files change.
inline constexpr std::array<std::string_view, 2> kd_media_v7_script_folders{"kd_media/v7", "kd_media/v2"};

inline constexpr KdMediaSecondGenerationVersion second_generation_versions[] = {
    {8, "kd_media_v2", second_generation_script_folders, true, true},     // v2
    {9, "kd_media_v3", second_generation_script_folders, false, true},    // v3
    {9, "kd_media_v4", second_generation_script_folders, false, false},   // v4
    {10, "kd_media_v5", second_generation_script_folders, false, false},  // v5
    {11, "kd_media_v6", second_generation_script_folders, false, false},  // v6
    {12, "kd_media_v7", kd_media_v7_script_folders, false, false},        // v7
};

static_assert(first_second_generation_version + std::size(second_generation_versions) - 1 == latest_compute_version);

constexpr const KdMediaSecondGenerationVersion& second_generation_version(int version) {
  return second_generation_versions[version - first_second_generation_version];
}

}  // namespace tessel::kd_media
