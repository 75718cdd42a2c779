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

// A room's low-level form as given to a verifier (or as recompiled): its DataRoom and its commits decoded as views
// into their bytes, which outlive it.
struct GivenDataRoom {
  proto::Arena arena;
  const proto::View<messages::DataRoom>* data_room = nullptr;
  std::vector<const proto::View<messages::ConfigurationCommit>*> commits{};
};

// Decodes the DataRoom, then each commit in order. A failure is a VerificationError: "failed to decode DataRoom: "
// or "failed to decode ConfigurationCommit: ", then the DecodeError's long form.
GivenDataRoom decode_given_data_room(std::string_view data_room, const std::vector<std::string>& commits);

// Throws the mismatch error of the two unless the DataRooms equal and the commits equal pairwise in order (as the
// messages of an owning decode would): throw_mismatch of their texts "(<DataRoom>, [<commit>, ...])", each cut after
// its first MiB.
void require_equal(const GivenDataRoom& given, const LowLevelDataRoom& recompiled);
void require_equal(const GivenDataRoom& given, const GivenDataRoom& recompiled);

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
