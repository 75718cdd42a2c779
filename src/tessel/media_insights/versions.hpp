#pragma once

#include <string_view>

#include "tessel/versioned/switch_changes.hpp"
#include "tessel/versioned/version_table.hpp"

// The compute versions of media insights DCRs and what each has, read from the rows of
// versions.def; a creation input has the same versions.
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
};

// Each row's switches are those of the row before with its changes (versions.def). The build
// copies the versions and the changes of the rows to document_versions.def, which it rewrites
// only when they change (cmake/version_units.cmake): editing another column of a row
// recompiles none of the units that include this.
inline constexpr auto document_versions = versioned::table_of_changes<DocumentVersion, Switch>({
#define MEDIA_INSIGHTS_DOCUMENT_VERSION(version, changes) {version, changes},
#include "tessel/media_insights/document_versions.def"
});

inline constexpr int first_compute_version = document_versions.first();
inline constexpr int latest_compute_version = document_versions.latest();

// Whether compute version V has `named`.
template <int V>
constexpr bool has(Switch named) {
  return document_versions.row(V).switches.has(named);
}

// The upgrade gives the data partners to the step into the first version that has them.
static_assert(document_versions.kept_once_set(Switch::DataPartners),
              "once a version has data partners, every later one has them");

}  // namespace tessel::media_insights
