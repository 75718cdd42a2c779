#pragma once

#include "tessel/data_science/v9/traits.hpp"

namespace tessel::data_science {

// v10 rooms compile exactly as v9 rooms; only the document types differ.
template <>
struct VersionTraits<10> : VersionTraits<9> {
  static constexpr int version = 10;
};

}  // namespace tessel::data_science
