// Arbitrary bytes through the data science dispatchers, read as three parts separated by
// zero bytes: low-level bytes, a room's JSON and a commit's JSON. Every failure must be a
// tessel::Error; a room that compiles verifies against its own output, and a commit that
// compiles against the room's context verifies against it too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/data_science/dispatch.hpp"
#include "tessel/error.hpp"

namespace ds = tessel::data_science;

namespace {

std::array<std::string_view, 3> parts(std::string_view input) {
  std::array<std::string_view, 3> out;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::size_t end = input.find('\0');
    out[i] = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  out[2] = input;
  return out;
}

template <class Body>
void may_fail(Body&& body) {
  try {
    body();
  } catch (const tessel::Error&) {
  }
}

// A verification of what was just compiled must succeed.
template <class Body>
void must_verify(Body&& body) {
  try {
    body();
  } catch (const tessel::Error&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto part = parts({reinterpret_cast<const char*>(data), size});
  const std::string_view low_level = part[0], room_json = part[1], commit_json = part[2];
  may_fail([&] { ds::verify_data_room_versioned(low_level, {std::string(low_level)}, room_json); });

  std::optional<ds::DataRoomCompileOutput> room;
  tessel::proto::StringStorage data_room;
  may_fail([&] { room = ds::compile_data_room_versioned(ds::deserialize_data_room(room_json), data_room); });
  if (!room) return 0;
  must_verify([&] { ds::verify_data_room_versioned(data_room.bytes, room->commits, room->high_level); });

  may_fail([&] { ds::verify_configuration_commit_versioned(low_level, commit_json, room->context); });
  std::optional<ds::CommitCompileOutput> commit;
  may_fail(
      [&] { commit = ds::compile_commit_versioned(ds::deserialize_commit_versioned(commit_json), room->context); });
  if (commit) {
    must_verify([&] { ds::verify_configuration_commit_versioned(commit->commit, commit->high_level, room->context); });
  }
  return 0;
}
