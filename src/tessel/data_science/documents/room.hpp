#pragma once

#include <string>
#include <variant>
#include <vector>

#include "tessel/data_science/documents/commit_kind.hpp"
#include "tessel/data_science/documents/configuration.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The room and commit documents of every document version V (the rows of versions.def),
// each with its own type name in failure texts ("struct DataScienceCommitV10").
namespace tessel::data_science {

// The five fields of a commit, the same in every version; its node is of family F.
template <int F>
struct FamilyCommit {
  std::string id;
  std::string name;
  std::string enclave_data_room_id;  // hexadecimal text, decoded by the commit compilers
  std::string history_pin;           // hexadecimal text, decoded by the commit compilers
  CommitKind<F> kind;

  bool operator==(const FamilyCommit&) const = default;
};

template <int F>
inline constexpr auto family_commit_name = versioned::numbered_name<F>("FamilyCommitV");

// The record that the commits of every version of family F read and write through, compiled
// once for all of them (compiled_codecs.hpp).
template <int F>
constexpr auto describe(json::Type<FamilyCommit<F>>) {
  using T = FamilyCommit<F>;
  return json::record(family_commit_name<F>.view(), json::field("id", &T::id), json::field("name", &T::name),
                      json::field("enclaveDataRoomId", &T::enclave_data_room_id),
                      json::field("historyPin", &T::history_pin), json::field("kind", &T::kind));
}

// `DataScienceCommitVN` for each row N: the commit of the version's node family
// under the version's own name.
template <int V>
struct Commit : FamilyCommit<node_family_of<V>> {
  bool operator==(const Commit&) const = default;
};

template <int V>
inline constexpr auto commit_name = versioned::numbered_name<V>("DataScienceCommitV");

template <int V>
constexpr auto describe(json::Type<Commit<V>>) {
  return json::same_record_as<FamilyCommit<node_family_of<V>>>(commit_name<V>.view());
}

// `InteractiveDataScienceDataRoomVN` for each row N.
template <int V>
struct InteractiveRoom {
  RoomConfiguration<V> initial_configuration;
  std::vector<Commit<V>> commits;  // in the order in which they are compiled
  bool enable_automerge_feature = false;

  bool operator==(const InteractiveRoom&) const = default;
};

template <int V>
inline constexpr auto interactive_room_name = versioned::numbered_name<V>("InteractiveDataScienceDataRoomV");

template <int V>
constexpr auto describe(json::Type<InteractiveRoom<V>>) {
  using T = InteractiveRoom<V>;
  return json::record(interactive_room_name<V>.view(), json::field("initialConfiguration", &T::initial_configuration),
                      json::field("commits", &T::commits),
                      json::field("enableAutomergeFeature", &T::enable_automerge_feature));
}

// `DataScienceDataRoomVN` for each row N: static (a configuration) or interactive.
template <int V>
struct Room : std::variant<RoomConfiguration<V>, InteractiveRoom<V>> {
  using Base = std::variant<RoomConfiguration<V>, InteractiveRoom<V>>;
  using Base::Base;
};

template <int V>
inline constexpr auto room_name = versioned::numbered_name<V>("DataScienceDataRoomV");

template <int V>
constexpr auto describe(json::Type<Room<V>>) {
  return json::externally_tagged(room_name<V>.view(), json::newtype_variant("static"),
                                 json::newtype_variant("interactive"));
}

}  // namespace tessel::data_science
