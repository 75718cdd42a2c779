#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tessel/data_science/documents/room.hpp"
#include "tessel/data_science/version_shapes.hpp"
#include "tessel/versioned/versions.hpp"

// The two version-tagged documents of the data science functions: a room and a commit,
// each an object with one key, "v4" to the latest version's tag, holding that version's
// document.
namespace tessel::data_science {

template <template <int> class Document>
using PerVersion = versioned::PerVersion<first_version, latest_version, Document>;

struct DataScienceDataRoom : versioned::Versions<first_version, latest_version, Room> {
  using Versions::Versions;
};

struct DataScienceCommit : versioned::Versions<first_version, latest_version, Commit> {
  using Versions::Versions;
};

// Throw json::ReadError. Text and bytes are read alike.
DataScienceDataRoom deserialize_data_room(std::string_view json);
DataScienceCommit deserialize_commit_versioned(std::string_view json);

// Compact JSON, keys in declaration order. `expected_size` as for json::write: the length of the text the room
// was read from, where there was one.
std::string serialize_data_room(const DataScienceDataRoom& room, std::size_t expected_size = 0);
std::string serialize_commit_versioned(const DataScienceCommit& commit);

}  // namespace tessel::data_science
