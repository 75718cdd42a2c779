#pragma once

#include <string_view>

#include "tessel/versioned/version_table.hpp"

// What a compute version of media insights DCRs has, without the rows of versions.def: the
// documents of version V, DocumentVersionOf<V>, are defined by the build in a header of V's own
// (document_versions/vV.hpp in the build tree, from per_version/document_version.hpp.in, with the
// rows up to V's, whose changes make its switches), which V's units include instead of the list of
// every version (versions.hpp), so that adding a row recompiles none of them.
namespace tessel::media_insights {

// What a version has (switches.def), the last column of versions.def.
enum class Switch {
#define MEDIA_INSIGHTS_SWITCH(name) name,
#include "tessel/media_insights/switches.def"
};

// The name of each switch, by its enumerator.
inline constexpr std::string_view switch_names[] = {
#define MEDIA_INSIGHTS_SWITCH(name) #name,
#include "tessel/media_insights/switches.def"
};

using Switches = versioned::Switches<Switch>;

// What the documents of a version are: its tag and its switches.
struct DocumentVersion {
  int version;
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

}  // namespace tessel::media_insights
