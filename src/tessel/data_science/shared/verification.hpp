#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/error.hpp"
#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/proto/arena.hpp"
#include "tessel/proto/view.hpp"

// How the verifiers report: a recompilation that fails, or a result that differs from the
// given low-level messages.
namespace tessel::data_science {

// A room's low-level form: its DataRoom and its commits in history order.
struct LowLevelDataRoom {
  messages::DataRoom data_room{};
  std::vector<messages::ConfigurationCommit> commits{};
};

// A room's low-level form as given to a verifier: its DataRoom and its commits decoded as views into the given
// bytes, which outlive it.
struct GivenDataRoom {
  std::string_view data_room_bytes;
  const std::vector<std::string>* commit_bytes = nullptr;
  proto::Arena arena;
  const proto::View<messages::DataRoom>* data_room = nullptr;
  std::vector<const proto::View<messages::ConfigurationCommit>*> commits{};
};

// Decodes the DataRoom, then each commit in order. A failure is a VerificationError: "failed to decode DataRoom: "
// or "failed to decode ConfigurationCommit: ", then the DecodeError's long form.
GivenDataRoom decode_given_data_room(std::string_view data_room, const std::vector<std::string>& commits);

// The DataRooms equal, and the commits equal pairwise in order (as the messages of an owning decode would).
bool low_level_data_room_equal(const GivenDataRoom& given, const LowLevelDataRoom& recompiled);

// Throws the mismatch error of the two unless they are equal (low_level_data_room_equal).
void require_equal(const GivenDataRoom& given, const LowLevelDataRoom& recompiled);

// Decodes length-delimited bytes that are known to decode (those of a recompilation, or given ones that decoded
// as views already).
LowLevelDataRoom decode_low_level_data_room(std::string_view data_room, const std::vector<std::string>& commits);

// "(<DataRoom>, [<commit>, ...])", cut after its first MiB as an error quotes it.
std::string debug_text(const LowLevelDataRoom& room);
std::string debug_text(const GivenDataRoom& room);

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
