#pragma once

#include <string_view>

#include "tessel/data_science/v10/traits.hpp"

namespace tessel::data_science {

// v11 validates tables with generator v9, whose driver nodes run with the Python
// specification's protocol, and hands `dropInvalidRows` on; an S3 sink's upload entry has
// no selection.
template <>
struct VersionTraits<11> : VersionTraits<10> {
  static constexpr int version = 11;
  static constexpr ValidationGenerator validation_generator = 9;
  static constexpr ValidationDriverProtocol validation_driver_protocol = ValidationDriverProtocol::python_specification;
  static constexpr bool refuse_dropping_invalid_rows = false;
  static constexpr std::string_view snowflake_import_refusal =
      "Snowflake import connector nodes are not supported in v11";
  static constexpr bool s3_sink_selects_all_files = false;
};

}  // namespace tessel::data_science
