#pragma once

#include <cstddef>
#include <utility>

#include "tessel/media_insights/document_version.hpp"
#include "tessel/media_insights/document_versions/all.hpp"
#include "tessel/versioned/switch_changes.hpp"
#include "tessel/versioned/version_table.hpp"

// The compute versions of media insights DCRs and what each has, read from the rows of
// versions.def, for what reads every version (a version's own units read its row alone,
// document_version.hpp); a creation input has the same versions.
namespace tessel::media_insights {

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

// Each version's own header has its row's documents.
static_assert(
    []<std::size_t... I>(std::index_sequence<I...>) {
      return ((DocumentVersionOf<document_versions.rows[I].version>::row == document_versions.rows[I]) && ...);
    }(std::make_index_sequence<document_versions.size()>()),
    "document_versions/vN.hpp has the documents of row N");

// The upgrade gives the data partners to the step into the first version that has them.
static_assert(document_versions.kept_once_set(Switch::DataPartners),
              "once a version has data partners, every later one has them");

}  // namespace tessel::media_insights
