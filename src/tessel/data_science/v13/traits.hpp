#pragma once

#include <string_view>

#include "tessel/data_science/v12/traits.hpp"

namespace tessel::data_science {

// v13 validates tables with generator v11 and refuses a Snowflake import by pointing to v14.
template <>
struct VersionTraits<13> : VersionTraits<12> {
  static constexpr int version = 13;
  static constexpr ValidationGenerator validation_generator = 11;
  static constexpr std::string_view snowflake_import_refusal =
      "Snowflake connector nodes can only be added to Brevant DCR >= v14";
};

}  // namespace tessel::data_science
