#pragma once

#include "tessel/data_science/v5/traits.hpp"

namespace tessel::data_science {

// v6 rooms hold nodes of family V6 (previews, connectors and dataset sinks besides the V2
// kinds) and compile them as v5 does.
template <>
struct VersionTraits<6> : VersionTraits<5> {
  static constexpr int version = 6;
};

}  // namespace tessel::data_science
