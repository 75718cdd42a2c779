#pragma once

#include "tessel/data_science/v4/traits.hpp"

namespace tessel::data_science {

// v5 is v4 with validation generator v3, whose script runs the uniqueness check only on an
// input that exists and is not empty.
template <>
struct VersionTraits<5> : VersionTraits<4> {
  static constexpr int version = 5;
  static constexpr ValidationGenerator validation_generator = 3;
};

}  // namespace tessel::data_science
