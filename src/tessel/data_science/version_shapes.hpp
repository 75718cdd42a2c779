#pragma once

#include <cstddef>
#include <utility>

#include "tessel/data_science/version_shape.hpp"
#include "tessel/data_science/version_shapes/all.hpp"
#include "tessel/versioned/built_versions.hpp"
#include "tessel/versioned/version_table.hpp"

// The versions of data science and the columns of versions.def that shape each version's
// documents: its node family and its configuration keys, for what reads every version. One
// version's shape and the declaration of its row are in its own header (version_shapes/vN.hpp,
// version_shape.hpp), which the units of a node family include for its versions alone. The build
// writes these columns of the rows to version_shapes.def (cmake/version_units.cmake), which it
// rewrites only when they change: editing another column of a row recompiles none of the units
// that include this.
namespace tessel::data_science {

inline constexpr auto version_shapes = versioned::table_of<VersionShape>({
#define DATA_SCIENCE_VERSION_SHAPE(version, family, keys) {version, family, keys},
#include "tessel/data_science/version_shapes.def"
});

inline constexpr int first_version = version_shapes.first();
inline constexpr int latest_version = version_shapes.latest();

// The node family of document version `version`.
constexpr int node_family(int version) { return version_shapes.row(version).node_family; }

// The configuration keys of document version `version`.
constexpr int configuration_keys(int version) { return version_shapes.row(version).configuration_keys; }

// The versions whose compiler this build links: every row (each has its compile units). The
// dispatchers refuse the others with "not available in this build".
using BuiltVersions = versioned::BuiltRange<first_version, latest_version>;

// Each version's own header has its row's shape.
static_assert(
    []<std::size_t... I>(std::index_sequence<I...>) {
      return ((VersionShapeOf<version_shapes.rows[I].version>::shape == version_shapes.rows[I]) && ...);
    }(std::make_index_sequence<version_shapes.size()>()),
    "version_shapes/vN.hpp has the shape of row N");

}  // namespace tessel::data_science
