#pragma once

#include <cstddef>
#include <utility>

#include "tessel/kd_media/document_version.hpp"
#include "tessel/kd_media/document_versions/all.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The compute versions of KD media DCRs and what their documents are, read from the rows of
// versions.def, for what reads every version (a version's own units read its row alone,
// document_version.hpp); a creation input has the same versions.
namespace tessel::kd_media {

// The build copies these columns of the rows to document_versions.def, which it rewrites only
// when they change (cmake/version_units.cmake): editing another column of a row recompiles none
// of the units that include this.
inline constexpr auto document_versions = versioned::table_of<DocumentVersion>({
#define KD_MEDIA_DOCUMENT_VERSION(version, generation, switches) {version, RoomGeneration::generation, switches},
#include "tessel/kd_media/document_versions.def"
});

inline constexpr int first_compute_version = document_versions.first();
inline constexpr int latest_compute_version = document_versions.latest();

// The compute versions whose compilers and create steps this build has: every row
// (per_version/compiler.cpp.in). The others are refused with "not available in this build".
using BuiltVersions = versioned::BuiltRange<first_compute_version, latest_compute_version>;

// Each version's own header has its row's documents.
static_assert(
    []<std::size_t... I>(std::index_sequence<I...>) {
      return ((DocumentVersionOf<document_versions.rows[I].version>::row == document_versions.rows[I]) && ...);
    }(std::make_index_sequence<document_versions.size()>()),
    "document_versions/vN.hpp has the documents of row N");

// The second generation's creation inputs are the ones with "enableDropInvalidRows".
static_assert(
    [] {
      for (const DocumentVersion& row : document_versions) {
        if (row.switches.has(Switch::DropInvalidRows) != (row.generation == RoomGeneration::second)) {
          return false;
        }
      }
      return true;
    }(),
    "the rows of the second generation are the ones with DropInvalidRows");

}  // namespace tessel::kd_media
