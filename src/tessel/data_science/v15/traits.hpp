#pragma once

#include "tessel/data_science/v14/traits.hpp"

namespace tessel::data_science {

// v15 is v14 with validation generator v14, whose driver nodes run again with the static
// content specification's own protocol, so a table's static content specification must exist.
template <>
struct VersionTraits<15> : VersionTraits<14> {
  static constexpr int version = 15;
  static constexpr ValidationGenerator validation_generator = 14;
  static constexpr ValidationDriverProtocol validation_driver_protocol =
      ValidationDriverProtocol::static_content_specification;
};

}  // namespace tessel::data_science
