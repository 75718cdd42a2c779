#pragma once

#include <string_view>

#include "tessel/kd_media/data_room/versions.hpp"

// The rooms of the second generation of KD media (compute v2 to v7): one node graph, one set of
// programs and one set of grants, each version a row of this table.
namespace tessel::kd_media {

struct KdMediaRoomVersion {
  int validation_version;             // the generator that validates the four datasets
  std::string_view package_edition;   // the analytics package the room carries
  std::string_view script_variants;   // the resource folder of the programs this version changes, or ""
  // Validation v8 gives every dataset an environment of its own, whose report the publisher
  // may run; later generators share one environment, whose report every role but the
  // model-quality participant may run.
  bool validation_environment_per_dataset;
  // With data partners, they may also run the audiences ingestion report (which these rooms
  // do not have).
  bool audiences_ingestion_report_grants;
};

inline constexpr int first_second_generation_version = 2;

inline constexpr KdMediaRoomVersion second_generation_versions[] = {
    {8, "kd_media_v2", "", true, true},          // v2
    {9, "kd_media_v3", "", false, true},         // v3
    {9, "kd_media_v4", "", false, false},        // v4
    {10, "kd_media_v5", "", false, false},       // v5
    {11, "kd_media_v6", "", false, false},       // v6
    {12, "kd_media_v7", "kd_media/v7", false, false},  // v7: the Spark session sizes itself
};

static_assert(first_second_generation_version + std::size(second_generation_versions) - 1 == latest_compute_version);

constexpr const KdMediaRoomVersion& second_generation_version(int version) {
  return second_generation_versions[version - first_second_generation_version];
}

}  // namespace tessel::kd_media
