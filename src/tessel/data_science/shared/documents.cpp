/*
 * Reads and writes the two version-tagged documents as JSON, where the tag chooses the variant
 * alternative. Both descriptions share one tag table, so a room and a commit of the same version
 * carry the same key.
 */
#include "tessel/data_science/shared/documents.hpp"

#include <array>

#include "tessel/json/json.hpp"

namespace tessel::data_science {
namespace {

// The order must follow the alternatives of PerVersion, since a tag carries no number: index 0 is
// "v4" and index 12 is "v16", matching version(), which adds four to the index. A new version
// needs its entry at the same position in both.
constexpr auto version_tags =
    std::array{json::newtype_variant("v4"),  json::newtype_variant("v5"),  json::newtype_variant("v6"),
               json::newtype_variant("v7"),  json::newtype_variant("v8"),  json::newtype_variant("v9"),
               json::newtype_variant("v10"), json::newtype_variant("v11"), json::newtype_variant("v12"),
               json::newtype_variant("v13"), json::newtype_variant("v14"), json::newtype_variant("v15"),
               json::newtype_variant("v16")};

}  // namespace

constexpr auto describe(json::Type<DataScienceDataRoom>) { return externally_tagged("DataScienceDataRoom", version_tags); }

constexpr auto describe(json::Type<DataScienceCommit>) { return externally_tagged("DataScienceCommit", version_tags); }

DataScienceDataRoom deserialize_data_science_data_room(std::string_view json) {
  return json::read<DataScienceDataRoom>(json);
}

DataScienceCommit deserialize_data_science_commit_versioned(std::string_view json) {
  return json::read<DataScienceCommit>(json);
}

std::string serialize_data_science_data_room(const DataScienceDataRoom& room) { return json::write(room); }

std::string serialize_data_science_commit_versioned(const DataScienceCommit& commit) { return json::write(commit); }

}  // namespace tessel::data_science
