/*
 * Carries a list of modifications addressed to one room, given by data_room_id and
 * data_room_history_pin. A modification holds an added or changed element in full, or just the id
 * of one to delete. The describe overloads give these structs their message fields, and the
 * equality functions are defined in the .cpp.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessel/messages/configuration_element.hpp"
#include "tessel/proto/compiled_once.hpp"
#include "tessel/proto/schema.hpp"

// A commit: changes to the configuration of an existing room.
namespace tessel::messages {

struct AddModification {
  // The type allows an add without an element, so code that reads it has to test the optional
  // before using it.
  std::optional<ConfigurationElement> element{};
  bool operator==(const AddModification&) const = default;
};

constexpr auto describe(proto::Of<AddModification>) {
  using M = AddModification;
  return proto::message("AddModification", proto::field(1, "element", &M::element));
}

// Has the same field as AddModification, so the kind of change is told by the oneof number alone:
// 1 adds, 2 changes.
struct ChangeModification {
  std::optional<ConfigurationElement> element{};
  bool operator==(const ChangeModification&) const = default;
};

constexpr auto describe(proto::Of<ChangeModification>) {
  using M = ChangeModification;
  return proto::message("ChangeModification", proto::field(1, "element", &M::element));
}

struct DeleteModification {
  std::string id{};
  bool operator==(const DeleteModification&) const = default;
};

constexpr auto describe(proto::Of<DeleteModification>) {
  using M = DeleteModification;
  return proto::message("DeleteModification", proto::string(1, "id", &M::id));
}

struct ConfigurationModification {
  proto::Oneof<AddModification, ChangeModification, DeleteModification> modification{};
  bool operator==(const ConfigurationModification&) const = default;
};

constexpr auto describe(proto::Of<ConfigurationModification>) {
  using M = ConfigurationModification;
  return proto::message("ConfigurationModification",
                        proto::oneof("modification", &M::modification, proto::member(1, "Add"),
                                     proto::member(2, "Change"), proto::member(3, "Delete")));
}

struct ConfigurationCommit {
  std::string id{};
  std::string name{};
  std::string data_room_id{};           // bytes
  std::string data_room_history_pin{};  // bytes
  std::vector<ConfigurationModification> modifications{};
  bool operator==(const ConfigurationCommit&) const = default;
};

constexpr auto describe(proto::Of<ConfigurationCommit>) {
  using M = ConfigurationCommit;
  // The commit's own id is text while the room's id and history pin are bytes, though the struct
  // holds them as std::string alike; the distinction is made here.
  return proto::message("ConfigurationCommit", proto::string(1, "id", &M::id), proto::string(2, "name", &M::name),
                        proto::bytes(3, "data_room_id", &M::data_room_id),
                        proto::bytes(4, "data_room_history_pin", &M::data_room_history_pin),
                        proto::field(5, "modifications", &M::modifications));
}

// Compares position by position: an add followed by a delete does not equal the same two in
// reverse order, and lists of different length are unequal.
bool configuration_modifications_equal(const std::vector<ConfigurationModification>& a,
                                       const std::vector<ConfigurationModification>& b);

bool configuration_commit_equal(const ConfigurationCommit& a, const ConfigurationCommit& b);

}  // namespace tessel::messages

TESSEL_PROTO_COMPILED_ONCE(extern, tessel::messages::ConfigurationCommit)
