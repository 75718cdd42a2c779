#pragma once

#include <string_view>

#include "tessel/versioned/version_table.hpp"

// What the documents of a compute version of KD media DCRs are, without the rows of versions.def:
// the documents of version V, DocumentVersionOf<V>, are defined by the build in a header of V's
// own (document_versions/vV.hpp in the build tree, from per_version/document_version.hpp.in), which
// V's units include instead of the list of every version (versions.hpp), so that adding a row
// recompiles none of them.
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

  bool operator==(const DocumentVersion&) const = default;
};

// The documents of version V, `row`: defined for each row only.
template <int V>
struct DocumentVersionOf;

// Whether compute version V has `named`.
template <int V>
constexpr bool has(Switch named) {
  return DocumentVersionOf<V>::row.switches.has(named);
}

}  // namespace tessel::kd_media
