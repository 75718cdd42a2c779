#include "tessel/data_science/verification/verification.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"
#include "tessel/proto/debug_text_pair.hpp"
#include "tessel/proto/view_decode.hpp"
#include "tessel/proto/view_equal.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::data_science {
namespace {

template <class Message>
const proto::View<Message>* decode_given(std::string_view bytes, proto::Arena& arena, const char* prefix) {
  return &with_prefix<VerificationError, proto::DecodeError, ErrorText::long_form>(
      prefix, [&]() -> const proto::View<Message>& { return proto::decode_view<Message>(bytes, arena); });
}

std::size_t total_size(std::string_view data_room, const std::vector<std::string>& commits) {
  std::size_t size = data_room.size();
  for (const std::string& commit : commits) size += commit.size();
  return size;
}

template <class T>
const T& held(const T& message) {
  return message;
}

template <class T>
const T& held(const T* view) {
  return *view;
}

// `recompiled` holds messages or views.
template <class Recompiled>
bool equal(const GivenDataRoom& given, const Recompiled& recompiled) {
  return proto::equal(*given.data_room, held(recompiled.data_room)) &&
         given.commits.size() == recompiled.commits.size() &&
         std::equal(given.commits.begin(), given.commits.end(), recompiled.commits.begin(),
                    [](const auto* view, const auto& commit) { return proto::equal(*view, held(commit)); });
}

constexpr std::string_view between_texts = " but got: ";

// What the texts show of a room: "(<DataRoom>, [<commit>, ...])".
auto shown(const GivenDataRoom& room) { return std::tie(*room.data_room, room.commits); }

// The two rooms' texts, each cut after its first MiB as an error quotes it, appended to `text`.
void append_debug_texts(std::string& text, const GivenDataRoom& given, const LowLevelDataRoom& recompiled) {
  proto::append_bounded_debug_text(text, shown(given));
  text += between_texts;
  proto::append_bounded_debug_text(text, std::tie(recompiled.data_room, recompiled.commits));
}

// Views of one type: the second text is made from the first where they agree.
void append_debug_texts(std::string& text, const GivenDataRoom& given, const GivenDataRoom& recompiled) {
  proto::append_bounded_debug_texts(text, shown(given), between_texts, shown(recompiled));
}

// The error of throw_mismatch, the two texts written into it in place.
template <class Recompiled>
void require_equal_room(const GivenDataRoom& given, const Recompiled& recompiled) {
  if (equal(given, recompiled)) return;
  std::string text;
  // Room for both texts at their longest, their markers and the words around them.
  text.reserve(2 * util::quoted_text_limit + 128);
  text += "Expected: ";
  append_debug_texts(text, given, recompiled);
  throw VerificationError(std::move(text));
}

}  // namespace

// The views take about as many bytes as their input: the arena starts with a block of that size.
GivenDataRoom decode_given_data_room(std::string_view data_room, const std::vector<std::string>& commits) {
  GivenDataRoom given{.arena = proto::Arena(total_size(data_room, commits))};
  given.data_room = decode_given<messages::DataRoom>(data_room, given.arena, "failed to decode DataRoom: ");
  given.commits.reserve(commits.size());
  for (const std::string& bytes : commits) {
    given.commits.push_back(
        decode_given<messages::ConfigurationCommit>(bytes, given.arena, "failed to decode ConfigurationCommit: "));
  }
  return given;
}

void throw_mismatch(const std::string& given, const std::string& compiled) {
  throw VerificationError("Expected: " + given + " but got: " + compiled);
}

void require_equal(const GivenDataRoom& given, const LowLevelDataRoom& recompiled) {
  require_equal_room(given, recompiled);
}

void require_equal(const GivenDataRoom& given, const GivenDataRoom& recompiled) {
  require_equal_room(given, recompiled);
}

}  // namespace tessel::data_science
