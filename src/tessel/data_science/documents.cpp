/*
 * Reads and writes version-tagged rooms and commits as JSON, and compiles here the codecs that
 * several versions or node families have in common.
 */
#include "tessel/data_science/documents.hpp"

#include "tessel/data_science/documents/compiled_documents.hpp"
#include "tessel/json/json.hpp"

// The included header declares these codecs extern; the empty argument defines them, which this
// unit alone should do.
TESSEL_DATA_SCIENCE_SHARED_DOCUMENTS()
TESSEL_DATA_SCIENCE_SHARED_NODE_DOCUMENTS()

namespace tessel::data_science {

// The tag picks the version's type: an object keyed "v5" is read as Room<5>.
constexpr auto describe(json::Type<DataScienceDataRoom>) {
  return versioned::tagged_by_version<DataScienceDataRoom>("DataScienceDataRoom");
}

constexpr auto describe(json::Type<DataScienceCommit>) {
  return versioned::tagged_by_version<DataScienceCommit>("DataScienceCommit");
}

DataScienceDataRoom deserialize_data_room(std::string_view json) { return json::read<DataScienceDataRoom>(json); }

DataScienceCommit deserialize_commit_versioned(std::string_view json) { return json::read<DataScienceCommit>(json); }

std::string serialize_data_room(const DataScienceDataRoom& room, std::size_t expected_size) {
  return json::write(room, expected_size);
}

std::string serialize_commit_versioned(const DataScienceCommit& commit) { return json::write(commit); }

}  // namespace tessel::data_science
