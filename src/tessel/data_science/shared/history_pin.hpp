#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/data_science/shared/compile_context.hpp"
#include "tessel/messages/configuration_commit.hpp"

// History pins: the SHA-256 digest of the room id bytes followed by the SHA-256 digest of
// the plain encoding of every compiled commit up to a point, in compilation order. Every
// pin is computed from the whole history, never from the pin before it. Point 0, the
// initial configuration, is the digest of the id bytes alone.
namespace tessel::data_science {

inline constexpr std::size_t history_pin_size = 32;

// SHA-256 of the plain (not length-delimited) encoding of `commit`.
std::string commit_digest(const messages::ConfigurationCommit& commit);

// The pin of point 0: SHA-256 of the id bytes.
HistoryPin initial_history_pin(std::string_view id_bytes);

// SHA-256 of the id bytes followed by `digests`.
HistoryPin pin_over_digests(std::string_view id_bytes, std::string_view digests);

// The pin of the point that a commit whose digest is `next_digest` creates after the
// commits of `history`.
template <int V>
HistoryPin compute_history_pin(std::string_view id_bytes, const SharedHistory<CommitHistoryEntry<V>>& history,
                               std::string_view next_digest) {
  std::string digests;
  digests.reserve((history.size() + 1) * history_pin_size);
  for (const auto& entry : history) digests += entry.digest;
  digests += next_digest;
  return pin_over_digests(id_bytes, digests);
}

// The pins of points 0 to n: the initial pin, then the pin of every history entry.
template <int V>
std::vector<HistoryPin> list_history_pins(const CompileContext<V>& context, std::string_view id_bytes) {
  std::vector<HistoryPin> pins;
  pins.reserve(context.history.size() + 1);
  pins.push_back(initial_history_pin(id_bytes));
  for (const auto& entry : context.history) pins.push_back(entry.history_pin);
  return pins;
}

// The point that `pin` names: the first of the listed pins equal to it. A pin of any
// length but 32 bytes, or one that names no point, throws CompileError "History pin
// does not refer to an existing history".
std::size_t find_history_point(const std::vector<HistoryPin>& pins, std::string_view pin);

// The participants of point `point`: the initial ones for point 0, else those after
// history entry `point`.
template <int V>
const ParticipantMap& participants_at(const CompileContext<V>& context, std::size_t point) {
  return point == 0 ? context.initial_participants : context.history[point - 1].participants;
}

// The participant `user` at point `point`, or null when that point has no such participant.
template <int V>
const Participant* participant_at(const CompileContext<V>& context, std::size_t point, std::string_view user) {
  const ParticipantMap& participants = participants_at(context, point);
  const auto found = participants.find(user);
  return found == participants.end() ? nullptr : &found->second;
}

// The participant `user` at the point that `pin` names, or null when that point has no
// such participant. Throws as find_history_point.
template <int V>
const Participant* check_history_pin(const CompileContext<V>& context, std::string_view id_bytes,
                                     std::string_view pin, std::string_view user) {
  return participant_at(context, find_history_point(list_history_pins(context, id_bytes), pin), user);
}

}  // namespace tessel::data_science
