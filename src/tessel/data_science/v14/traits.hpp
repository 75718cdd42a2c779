#pragma once

#include <string_view>

#include "tessel/data_science/v13/traits.hpp"

namespace tessel::data_science {

// v14 validates tables with generator v13 and compiles Snowflake imports into their
// environment and import script; a dataset sink stores the one file it takes of a zip input
// under the dataset's name.
template <>
struct VersionTraits<14> : VersionTraits<13> {
  static constexpr int version = 14;
  static constexpr ValidationGenerator validation_generator = 13;
  static constexpr std::string_view snowflake_import_refusal{};
  static constexpr SingleZipFileName dataset_sink_single_file = SingleZipFileName::DatasetName;
};

}  // namespace tessel::data_science
