#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tessel/data_science/documents/room.hpp"
#include "tessel/data_science/history/shared_entry_map.hpp"
#include "tessel/data_science/history/shared_list.hpp"
#include "tessel/messages/configuration_commit.hpp"
#include "tessel/util/sha256.hpp"

// The state an interactive data science room carries from one compile call to the next:
// its participants, nodes, enclave specifications and history. It lives in memory only;
// a copy shares all but the enclave specifications with the original (a few pointers), and
// a commit copies only the paths of what it changes.
namespace tessel::data_science {

// 32 bytes naming one point of a room's history (history_pin.hpp).
using HistoryPin = std::string;

// Keys are compared as exact byte strings.
using EnclaveSpecificationMap = std::map<std::string, std::uint32_t, std::less<>>;
template <int F>
using NodeMap = SharedEntryMap<Node<F>>;
// History pin -> the point it names (1 for the first history entry).
using HistoryPoints = SharedEntryMap<std::size_t>;

// One compiled commit of a room whose nodes are of family F.
template <int F>
struct CommitHistoryEntry {
  FamilyCommit<F> commit;                              // the commit as it was compiled
  messages::ConfigurationCommit configuration_commit;  // what it compiled to
  HistoryPin history_pin;                              // the pin of the point it creates
  util::Sha256Stream pin_stream;  // the input of history_pin, which the next entry's pin goes on from

  bool operator==(const CommitHistoryEntry&) const = default;
};

// A participant as the context holds it: its permissions in a list that copies share, so
// that granting one more copies none of the others.
struct ContextParticipant {
  std::string user;
  SharedList<ParticipantPermission> permissions;

  bool operator==(const ContextParticipant&) const = default;
};

// The participant with its first `count` permissions (all of them when `count` is larger).
inline Participant to_participant(const ContextParticipant& participant, std::size_t count = SIZE_MAX) {
  Participant plain{.user = participant.user, .permissions = {}};
  count = std::min(count, participant.permissions.size());
  plain.permissions.reserve(count);
  for (std::size_t index = 0; index < count; ++index) plain.permissions.push_back(participant.permissions[index]);
  return plain;
}

inline SharedList<ContextParticipant> context_participants(std::vector<Participant> participants) {
  SharedList<ContextParticipant> list;
  for (Participant& participant : participants) {
    list.push_back(
        {std::move(participant.user), SharedList<ParticipantPermission>(std::move(participant.permissions))});
  }
  return list;
}

// Where the participant that a user names stands at every point: participants and their
// permission lists only grow at their ends, so a point's participant is a prefix of the
// current one. `lengths` holds (point, permission count from that point on), ascending.
// A user listed twice has the later participant's timeline; commits grow the first one.
struct ParticipantTimeline {
  std::size_t index = 0;  // in CompileContext::participants
  std::size_t first = 0;  // the user's first participant, the one commits give permissions
  std::size_t since = 0;  // the first point that has it
  SharedList<std::pair<std::size_t, std::size_t>> lengths;

  bool operator==(const ParticipantTimeline&) const = default;
};

using ParticipantTimelines = SharedEntryMap<ParticipantTimeline>;

// The commit compile context of a room whose nodes are of family F: what the engine of the
// family (engine/family_engine.hpp) compiles against, for every version of the family.
template <int F>
struct FamilyContext {
  SharedList<ContextParticipant> participants;  // current state, in list order
  SharedList<CommitHistoryEntry<F>> history;
  HistoryPoints points;                            // the pin of every history entry
  NodeMap<F> nodes;                                // every node of the configuration and of the commits
  EnclaveSpecificationMap enclave_specifications;  // id -> worker protocol
  ParticipantTimelines timelines;                  // by user: the later of two equal users
  bool enable_development = false;
  bool interactive = false;

  bool operator==(const FamilyContext&) const = default;
};

// The commit compile context of document version V (CommitCompileContextV4 on): its
// family's, as a type of the version's own, so that a context goes only to the compilers of
// its version; CommitCompileContext (compile_output.hpp) is the variant over all versions.
template <int V>
struct CompileContext : FamilyContext<node_family_of<V>> {
  bool operator==(const CompileContext&) const = default;
};

// The timelines of the participants of point 0, in list order: a later participant replaces
// an earlier one with the same user.
inline ParticipantTimelines initial_timelines(const SharedList<ContextParticipant>& participants) {
  ParticipantTimelines timelines;
  for (std::size_t index = 0; index < participants.size(); ++index) {
    const ContextParticipant& participant = participants[index];
    const auto earlier = timelines.find(participant.user);
    timelines.insert_or_assign(participant.user,
                               ParticipantTimeline{.index = index,
                                                   .first = earlier == timelines.end() ? index : earlier->second.first,
                                                   .lengths = {{0, participant.permissions.size()}}});
  }
  return timelines;
}

// Gives the first participant of `user` `permission`, or appends a participant of `user`
// with it when there is none, and records the change in the timelines as made at point
// `point`. Returns the participant and whether it is new.
template <int F>
std::pair<const ContextParticipant&, bool> grant_permission(FamilyContext<F>& context, std::size_t point,
                                                            const std::string& user, ParticipantPermission permission) {
  auto& participants = context.participants;
  const auto found = context.timelines.find(user);
  if (found == context.timelines.end()) {
    const std::size_t index = participants.size();
    participants.push_back({.user = user, .permissions = {std::move(permission)}});
    context.timelines.insert_or_assign(
        user, ParticipantTimeline{.index = index, .first = index, .since = point, .lengths = {{point, 1}}});
    return {participants.back(), true};
  }
  const ParticipantTimeline& timeline = found->second;
  const std::size_t first = timeline.first;
  participants.update(first, [&](ContextParticipant& grown) { grown.permissions.push_back(std::move(permission)); });
  if (timeline.index == first) {
    ParticipantTimeline longer = timeline;
    const std::pair<std::size_t, std::size_t> length{point, participants[first].permissions.size()};
    if (longer.lengths.back().first == point) {
      longer.lengths.replace(longer.lengths.size() - 1, length);
    } else {
      longer.lengths.push_back(length);
    }
    context.timelines.insert_or_assign(user, std::move(longer));
  }
  return {participants[first], false};
}

}  // namespace tessel::data_science
