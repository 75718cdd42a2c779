#pragma once

#include <string_view>

#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The compute versions of KD media DCRs and what their documents are, read from the rows of
// versions.def; a creation input has the same versions.
namespace tessel::kd_media {

enum class RoomGeneration { first, second };

// What a version has (switches.def), the last column of versions.def.
enum class Switch {
#define KD_MEDIA_SWITCH(name) name,
#include "tessel/kd_media/switches.def"
};

// The name of each switch, by its enumerator.
inline constexpr std::string_view switch_names[] = {
#define KD_MEDIA_SWITCH(name) #name,
#include "tessel/kd_media/switches.def"
};

using Switches = versioned::Switches<Switch>;

// What the documents of a version are: its tag, the room generation its creation input
// belongs to, and its switches.
struct DocumentVersion {
  int version;
  RoomGeneration generation;
  Switches switches;
};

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

// Whether compute version V has `named`.
template <int V>
constexpr bool has(Switch named) {
  return document_versions.row(V).switches.has(named);
}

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
