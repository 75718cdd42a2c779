#pragma once

#include <string_view>

#include "tessel/data_science/v11/traits.hpp"

namespace tessel::data_science {

// v12 validates tables with generator v10 and names v12 in its Snowflake import refusal;
// an S3 sink's upload entry selects all files, zipped, again.
template <>
struct VersionTraits<12> : VersionTraits<11> {
  static constexpr int version = 12;
  static constexpr ValidationGenerator validation_generator = 10;
  static constexpr std::string_view snowflake_import_refusal =
      "Snowflake import connector nodes are not supported in v12";
  static constexpr bool s3_sink_selects_all_files = true;
};

}  // namespace tessel::data_science
