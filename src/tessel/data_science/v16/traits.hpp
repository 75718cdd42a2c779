#pragma once

#include "tessel/data_science/v15/traits.hpp"

namespace tessel::data_science {

// v16, the latest version, is v15 with validation generator v15.
template <>
struct VersionTraits<16> : VersionTraits<15> {
  static constexpr int version = 16;
  static constexpr ValidationGenerator validation_generator = 15;
};

}  // namespace tessel::data_science
