#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tessel/error.hpp"
#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"

// How the verifiers report: a recompilation that fails, or a result that differs from the
// given low-level messages.
namespace tessel::data_science {

// A room's low-level form: its DataRoom and its commits in history order.
struct LowLevelDataRoom {
  messages::DataRoom data_room{};
  std::vector<messages::ConfigurationCommit> commits{};
};

// The DataRooms equal, and the commits equal pairwise in order.
bool low_level_data_room_equal(const LowLevelDataRoom& a, const LowLevelDataRoom& b);

// "(<DataRoom>, [<commit>, ...])", cut after its first MiB as an error quotes it.
std::string debug_text(const LowLevelDataRoom& room);

// Throws VerificationError "Expected: <given> but got: <compiled>", the two texts as the
// callers give them (proto::bounded_debug_text).
[[noreturn]] void throw_mismatch(const std::string& given, const std::string& compiled);

// Runs a recompilation; its failure becomes VerificationError "encoding to encoded type
// failed: " + the compile error's text.
template <class Body>
decltype(auto) recompile(Body&& body) {
  return with_prefix<VerificationError>("encoding to encoded type failed: ", std::forward<Body>(body));
}

}  // namespace tessel::data_science
