#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tessel/data_science/shared/room.hpp"
#include "tessel/data_science/shared/shared_history.hpp"
#include "tessel/messages/configuration_commit.hpp"
#include "tessel/util/sha256.hpp"

// The state an interactive data science room carries from one compile call to the next:
// its participants, nodes, enclave specifications and history. It lives in memory only;
// a copy shares the history entries with the original and copies the rest.
namespace tessel::data_science {

// 32 bytes naming one point of a room's history (history_pin.hpp).
using HistoryPin = std::string;

// Keys are compared as exact byte strings.
using ParticipantMap = std::map<std::string, Participant, std::less<>>;
using EnclaveSpecificationMap = std::map<std::string, std::uint32_t, std::less<>>;
template <int F>
using NodeMap = std::map<std::string, Node<F>, std::less<>>;

// One compiled commit of document version V.
template <int V>
struct CommitHistoryEntry {
  Commit<V> commit;                                   // the commit as it was compiled
  messages::ConfigurationCommit configuration_commit;  // what it compiled to
  ParticipantMap participants;                        // the participants after it, by user
  HistoryPin history_pin;                             // the pin of the point it creates
  util::Sha256Stream pin_stream;  // the input of history_pin, which the next entry's pin goes on from

  bool operator==(const CommitHistoryEntry&) const = default;
};

// The commit compile context of document version V (CommitCompileContextV4 ... V16);
// commit_compile_context.hpp has the variant over all versions.
template <int V>
struct CompileContext {
  std::vector<Participant> participants;  // current state, in list order
  SharedHistory<CommitHistoryEntry<V>> history;
  NodeMap<node_family(V)> nodes;  // every node of the configuration and of the commits
  EnclaveSpecificationMap enclave_specifications;  // id -> worker protocol
  ParticipantMap initial_participants;             // point 0; never changed by commits
  bool enable_development = false;
  bool interactive = false;

  bool operator==(const CompileContext&) const = default;
};

// Inserts a copy of every participant under its user, in list order: a later participant
// replaces an earlier one with the same user.
inline void index_participants_by_user(const std::vector<Participant>& participants, ParticipantMap& map) {
  for (const Participant& participant : participants) map.insert_or_assign(participant.user, participant);
}

// The last two fields of a new history entry: the participants by user, and the pin.
inline std::pair<ParticipantMap, HistoryPin> build_participant_snapshot(const std::vector<Participant>& participants,
                                                                        HistoryPin pin) {
  ParticipantMap map;
  index_participants_by_user(participants, map);
  return {std::move(map), std::move(pin)};
}

}  // namespace tessel::data_science
