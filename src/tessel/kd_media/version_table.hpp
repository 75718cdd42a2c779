#pragma once

#include <algorithm>

#include "tessel/kd_media/room/room_version.hpp"
#include "tessel/kd_media/versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The version table of KD media (versions.def) as one constexpr array: the room each compute
// version compiles, for what lists every version (the tests). A version's unit reads its own
// row (own_row, room/room_version.hpp).
namespace tessel::kd_media {

// Each version's room, defined in its unit.
#define KD_MEDIA_DOCUMENT_VERSION(version, generation, switches) \
  template <>                                                    \
  const RoomVersion& own_row<version>();
#include "tessel/kd_media/document_versions.def"

inline constexpr auto version_table = versioned::table_of<RoomVersion>({
#define KD_MEDIA_VERSION(...) TESSEL_KD_MEDIA_ROW(__VA_ARGS__),
#include "tessel/kd_media/versions.def"
});

// The versions, generations and switches that the build copies to document_versions.def are those
// of the table.
static_assert(std::ranges::equal(version_table, document_versions,
                                 [](const RoomVersion& row, const DocumentVersion& document) {
                                   return row.version == document.version && row.generation == document.generation &&
                                          row.switches == document.switches;
                                 }),
              "document_versions.def has the versions, generations and switches of versions.def");

// The room of compute version `version` (first_compute_version to latest_compute_version).
constexpr const RoomVersion& version_row(int version) { return version_table.row(version); }

}  // namespace tessel::kd_media
