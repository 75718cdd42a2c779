#pragma once

#include "tessel/data_science/v6/traits.hpp"

namespace tessel::data_science {

// v7 is v6 with validation generator v4 (a log node after each table's validation), whose
// driver nodes run with the static content specification's own protocol.
template <>
struct VersionTraits<7> : VersionTraits<6> {
  static constexpr int version = 7;
  static constexpr ValidationGenerator validation_generator = 4;
  static constexpr ValidationDriverProtocol validation_driver_protocol =
      ValidationDriverProtocol::static_content_specification;
};

}  // namespace tessel::data_science
