#include "tessel/data_science/shared/verification.hpp"

#include <algorithm>
#include <tuple>

#include "tessel/proto/debug_text.hpp"

namespace tessel::data_science {

bool low_level_data_room_equal(const LowLevelDataRoom& a, const LowLevelDataRoom& b) {
  return messages::data_room_equal(a.data_room, b.data_room) && a.commits.size() == b.commits.size() &&
         std::equal(a.commits.begin(), a.commits.end(), b.commits.begin(), messages::configuration_commit_equal);
}

std::string debug_text(const LowLevelDataRoom& room) {
  return proto::bounded_debug_text(std::tie(room.data_room, room.commits));
}

void throw_mismatch(const std::string& given, const std::string& compiled) {
  throw VerificationError("Expected: " + given + " but got: " + compiled);
}

}  // namespace tessel::data_science
