#pragma once

#include <string_view>

#include "tessel/data_lab/compiler/compute.hpp"
#include "tessel/feature/requirement_flag.hpp"
#include "tessel/messages/data_room.hpp"

// The data lab room of compute versions v0 to v2: the two attestation specifications, one
// leaf per prepared dataset with its validation nodes (generator v2), the statistics program
// run as one pandas script over the validated tables with its configuration file, the
// authentication method and the publisher's permissions.
namespace tessel::data_lab {

// How the users table's rows must be unique.
enum class UsersUniqueness {
  per_column,  // each user id and each matching id at most once
  per_pair,    // each (user id, matching id) pair at most once
};

// What the versions differ in.
struct InlineStatisticsVersion {
  UsersUniqueness users_uniqueness = UsersUniqueness::per_pair;
  // Segments are a dataset only by `provides`, as demographics and embeddings are; else
  // always. The statistics configuration file names exactly the datasets present.
  bool segments_optional = false;
  std::string_view statistics_script;  // resource path of "publisher_data_statistics.py"
};

// The feature set is not consulted. Throws CompileError (or the attestation specification's
// proto::DecodeError); never returns a partial room.
template <int V>
messages::DataRoom compile_inline_statistics_data_lab(const DataLabComputeV<V>& compute,
                                                      const feature::Requirements& provides,
                                                      const InlineStatisticsVersion& version);

}  // namespace tessel::data_lab
