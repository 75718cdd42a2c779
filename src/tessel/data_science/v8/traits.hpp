#pragma once

#include "tessel/data_science/v7/traits.hpp"

namespace tessel::data_science {

// v8 is v7 with validation generator v6, which the configuration's
// "enableForceSparkValidation" switches to Spark (a commit's table compiles without it).
template <>
struct VersionTraits<8> : VersionTraits<7> {
  static constexpr int version = 8;
  static constexpr ValidationGenerator validation_generator = 6;
};

}  // namespace tessel::data_science
