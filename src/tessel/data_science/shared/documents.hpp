#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tessel/data_science/shared/room.hpp"

// The two version-tagged documents of the data science functions: a room and a commit,
// each an object with one key, "v4" to "v16", holding that version's document.
namespace tessel::data_science {

inline constexpr int first_version = 4;
inline constexpr int latest_version = 16;

template <template <int> class Document>
using PerVersion = std::variant<Document<4>, Document<5>, Document<6>, Document<7>, Document<8>, Document<9>,
                                Document<10>, Document<11>, Document<12>, Document<13>, Document<14>,
                                Document<15>, Document<16>>;

struct DataScienceDataRoom : PerVersion<Room> {
  using variant::variant;
  // The document version, 4 to 16; the variant index plus four.
  int version() const { return first_version + static_cast<int>(index()); }
};

struct DataScienceCommit : PerVersion<Commit> {
  using variant::variant;
  int version() const { return first_version + static_cast<int>(index()); }
};

// Throw json::ReadError. Text and bytes are read alike.
DataScienceDataRoom deserialize_data_science_data_room(std::string_view json);
DataScienceCommit deserialize_data_science_commit_versioned(std::string_view json);

// Compact JSON, keys in declaration order.
std::string serialize_data_science_data_room(const DataScienceDataRoom& room);
std::string serialize_data_science_commit_versioned(const DataScienceCommit& commit);

}  // namespace tessel::data_science
