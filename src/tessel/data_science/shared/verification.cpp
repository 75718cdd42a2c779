/*
 * Checks the encoded room given to a verifier against a recompiled one and throws when they
 * differ. The given bytes are decoded into views held by an arena, and these are compared directly
 * with the recompilation's owning messages. Only a mismatch leads require_equal to decode the
 * given bytes a second time, into messages, to print both sides.
 */
#include "tessel/data_science/shared/verification.hpp"

#include <algorithm>
#include <tuple>

#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"
#include "tessel/proto/view_decode.hpp"
#include "tessel/proto/view_equal.hpp"

namespace tessel::data_science {
namespace {

template <class Message>
const proto::View<Message>* decode_given(std::string_view bytes, proto::Arena& arena, const char* prefix) {
  // The lambda spells out its reference return type because a deduced one would return a copy of
  // the view, not the view whose address is needed here.
  return &with_prefix<VerificationError, proto::DecodeError, ErrorText::long_form>(
      prefix, [&]() -> const proto::View<Message>& { return proto::decode_view<Message>(bytes, arena); });
}

// For example, a 100-byte room with commits of 20 and 30 bytes gives 150.
std::size_t total_size(std::string_view data_room, const std::vector<std::string>& commits) {
  std::size_t size = data_room.size();
  for (const std::string& commit : commits) size += commit.size();
  return size;
}

}  // namespace

// The views take about as many bytes as their input: the arena starts with a block of that size.
GivenDataRoom decode_given_data_room(std::string_view data_room, const std::vector<std::string>& commits) {
  // The result points at the `commits` vector itself, so the vector must outlive it too, not just
  // the bytes: debug_text reads it again later.
  GivenDataRoom given{
      .data_room_bytes = data_room, .commit_bytes = &commits, .arena = proto::Arena(total_size(data_room, commits))};
  given.data_room = decode_given<messages::DataRoom>(data_room, given.arena, "failed to decode DataRoom: ");
  given.commits.reserve(commits.size());
  for (const std::string& bytes : commits) {
    given.commits.push_back(
        decode_given<messages::ConfigurationCommit>(bytes, given.arena, "failed to decode ConfigurationCommit: "));
  }
  return given;
}

bool low_level_data_room_equal(const GivenDataRoom& given, const LowLevelDataRoom& recompiled) {
  // The sizes must be compared before std::equal, which is given no end for the second range and
  // would read past a shorter recompiled.commits.
  return proto::equal(*given.data_room, recompiled.data_room) && given.commits.size() == recompiled.commits.size() &&
         std::equal(
             given.commits.begin(), given.commits.end(), recompiled.commits.begin(),
             [](const auto* view, const messages::ConfigurationCommit& commit) { return proto::equal(*view, commit); });
}

std::string debug_text(const LowLevelDataRoom& room) {
  // std::tie refers to both fields, so neither is copied to be printed.
  return proto::bounded_debug_text(std::tie(room.data_room, room.commits));
}

LowLevelDataRoom decode_low_level_data_room(std::string_view data_room, const std::vector<std::string>& commits) {
  LowLevelDataRoom decoded{.data_room = proto::decode_length_delimited<messages::DataRoom>(data_room)};
  decoded.commits.reserve(commits.size());
  for (const std::string& bytes : commits) {
    decoded.commits.push_back(proto::decode_length_delimited<messages::ConfigurationCommit>(bytes));
  }
  return decoded;
}

// The given bytes decoded again, into messages: they decoded once already.
std::string debug_text(const GivenDataRoom& room) {
  return debug_text(decode_low_level_data_room(room.data_room_bytes, *room.commit_bytes));
}

void throw_mismatch(const std::string& given, const std::string& compiled) {
  throw VerificationError("Expected: " + given + " but got: " + compiled);
}

void require_equal(const GivenDataRoom& given, const LowLevelDataRoom& recompiled) {
  if (!low_level_data_room_equal(given, recompiled)) throw_mismatch(debug_text(given), debug_text(recompiled));
}

}  // namespace tessel::data_science
