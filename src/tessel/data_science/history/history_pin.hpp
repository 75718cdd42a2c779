#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/messages/configuration_commit.hpp"

// History pins: the SHA-256 digest of the room id bytes followed by the SHA-256 digest of
// the plain encoding of every compiled commit up to a point, in compilation order. Every
// pin is the digest of the whole history, never one computed from the pin before it; each
// history entry keeps the digest's running state, so the next pin hashes only the new
// commit's digest. Point 0, the initial configuration, is the digest of the id bytes alone.
namespace tessel::data_science {

inline constexpr std::size_t history_pin_size = 32;

// SHA-256 of the plain (not length-delimited) encoding of a commit.
std::string commit_digest(std::string_view plain_encoding);

// The pin of point 0: SHA-256 of the id bytes.
HistoryPin initial_history_pin(std::string_view id_bytes);

// The stream whose digest is the pin of point 0: the id bytes.
util::Sha256Stream history_pin_stream(std::string_view id_bytes);

// The pin of the point that a commit whose digest is `next_digest` creates after the
// commits of `history`, with the stream it is the digest of.
template <int F>
std::pair<HistoryPin, util::Sha256Stream> next_history_pin(std::string_view id_bytes,
                                                           const SharedList<CommitHistoryEntry<F>>& history,
                                                           std::string_view next_digest) {
  util::Sha256Stream stream = history.empty() ? history_pin_stream(id_bytes) : history.back().pin_stream;
  stream.append(next_digest);
  return {stream.digest(), std::move(stream)};
}

// The pins of points 0 to n: the initial pin, then the pin of every history entry.
template <int F>
std::vector<HistoryPin> list_history_pins(const FamilyContext<F>& context, std::string_view id_bytes) {
  std::vector<HistoryPin> pins;
  pins.reserve(context.history.size() + 1);
  pins.push_back(initial_history_pin(id_bytes));
  for (const auto& entry : context.history) pins.push_back(entry.history_pin);
  return pins;
}

[[noreturn]] void throw_unknown_history_pin();

// The point that `pin` names: the first of the pins of `context` (list_history_pins) equal
// to it, found without listing them. A pin of any length but 32 bytes, or one that names no
// point, throws CompileError "History pin does not refer to an existing history".
template <int F>
std::size_t find_history_point(const FamilyContext<F>& context, std::string_view id_bytes, std::string_view pin) {
  if (pin.size() == history_pin_size) {
    if (initial_history_pin(id_bytes) == pin) return 0;
    if (const auto found = context.points.find(pin); found != context.points.end()) return found->second;
  }
  throw_unknown_history_pin();
}

// The pin of point `point` of `context` (at most the number of its history entries): the
// inverse of find_history_point.
template <int F>
HistoryPin history_pin_of_point(const FamilyContext<F>& context, std::string_view id_bytes, std::size_t point) {
  return point == 0 ? initial_history_pin(id_bytes) : context.history[point - 1].history_pin;
}

// Adds `entry` to the history of `context` as its newest point.
template <int F>
void append_history_entry(FamilyContext<F>& context, CommitHistoryEntry<F> entry) {
  context.points.try_emplace(entry.history_pin, context.history.size() + 1);
  context.history.push_back(std::move(entry));
}

// The participant `user` at point `point` (0 is the initial configuration, n the point
// history entry n creates), or none when that point has no such participant.
template <int F>
std::optional<Participant> participant_at(const FamilyContext<F>& context, std::size_t point, std::string_view user) {
  const auto found = context.timelines.find(user);
  if (found == context.timelines.end() || point < found->second.since) return std::nullopt;
  const ParticipantTimeline& timeline = found->second;
  // The last length recorded at or before `point`; the first is recorded at `since`.
  std::size_t low = 0, high = timeline.lengths.size();
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    (timeline.lengths[middle].first <= point ? low : high) = middle;
  }
  return to_participant(context.participants[timeline.index], timeline.lengths[low].second);
}

// The participant `user` at the point that `pin` names, or null when that point has no
// such participant. Throws as find_history_point.
template <int F>
std::optional<Participant> check_history_pin(const FamilyContext<F>& context, std::string_view id_bytes,
                                             std::string_view pin, std::string_view user) {
  return participant_at(context, find_history_point(context, id_bytes, pin), user);
}

}  // namespace tessel::data_science
