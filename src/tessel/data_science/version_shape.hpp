#pragma once

// The columns of a row of versions.def that its documents' types depend on, without the rows: the
// shape of version V, VersionShapeOf<V>, is defined by the build in a header of V's own
// (version_shapes/vV.hpp in the build tree, from per_version/version_shape.hpp.in, which declares
// V's row, own_row<V>(), too), which the units that compile V (its node family's, per_family/)
// include instead of the list of every version (version_shapes.hpp), so that adding a row
// recompiles none of another node family's units.
namespace tessel::data_science {

struct VersionShape {
  int version;
  int node_family;         // the nodes of its configuration and commits: Node<node_family>
  int configuration_keys;  // the configuration keys of version 4, 5, 6 or 8 (configuration.hpp)

  bool operator==(const VersionShape&) const = default;
};

// The shape of version V, `shape`: defined for each row only.
template <int V>
struct VersionShapeOf;

// The node family of document version V.
template <int V>
inline constexpr int node_family_of = VersionShapeOf<V>::shape.node_family;

// The configuration keys of document version V.
template <int V>
inline constexpr int configuration_keys_of = VersionShapeOf<V>::shape.configuration_keys;

}  // namespace tessel::data_science
