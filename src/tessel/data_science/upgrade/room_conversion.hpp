#pragma once

#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/data_science/documents/room.hpp"

// The pieces of the upgrade steps, each turning a document of one version into the next.
// Nothing is checked or compiled: every value has an image in the next version.
namespace tessel::data_science {

// A room of version To: static stays static, interactive stays interactive with its
// commits converted one by one in order and its automerge switch kept.
template <int To, int From, class ConvertConfiguration, class ConvertCommit>
Room<To> convert_room(Room<From> room, ConvertConfiguration convert_configuration, ConvertCommit convert_commit) {
  if (auto* configuration = std::get_if<0>(&room)) {
    return Room<To>(std::in_place_index<0>, convert_configuration(std::move(*configuration)));
  }
  auto& interactive = std::get<1>(room);
  InteractiveRoom<To> converted;
  converted.initial_configuration = convert_configuration(std::move(interactive.initial_configuration));
  converted.commits.reserve(interactive.commits.size());
  for (auto& commit : interactive.commits) converted.commits.push_back(convert_commit(std::move(commit)));
  converted.enable_automerge_feature = interactive.enable_automerge_feature;
  return Room<To>(std::in_place_index<1>, std::move(converted));
}

// The configuration of version To with every value moved across, for versions whose keys
// extend those of From over the same node family; new switches are false.
template <int To, int From>
RoomConfiguration<To> extend_configuration(RoomConfiguration<From> from) {
  static_assert(std::is_base_of_v<ConfigurationShape<From>, ConfigurationShape<To>>);
  RoomConfiguration<To> to;
  static_cast<ConfigurationShape<From>&>(to) = std::move(from);
  return to;
}

// Moves the fourteen keys that every configuration has, converting each node in order.
template <class ToNode, class FromNode, class ConvertNode>
void move_common_configuration(ConfigurationSinceV4<FromNode>&& from, ConfigurationSinceV4<ToNode>& to,
                               ConvertNode convert_node) {
  to.id = std::move(from.id);
  to.title = std::move(from.title);
  to.description = std::move(from.description);
  to.participants = std::move(from.participants);
  to.nodes.reserve(from.nodes.size());
  for (FromNode& node : from.nodes) to.nodes.push_back(convert_node(std::move(node)));
  to.enable_development = from.enable_development;
  to.enclave_root_certificate_pem = std::move(from.enclave_root_certificate_pem);
  to.enclave_specifications = std::move(from.enclave_specifications);
  to.dcr_secret_id_base64 = std::move(from.dcr_secret_id_base64);
  to.enable_serverside_wasm_validation = from.enable_serverside_wasm_validation;
  to.enable_test_datasets = from.enable_test_datasets;
  to.enable_post_worker = from.enable_post_worker;
  to.enable_sqlite_worker = from.enable_sqlite_worker;
  to.enable_safe_python_worker_stacktrace = from.enable_safe_python_worker_stacktrace;
}

// A computation record that is the same in both node families of a step.
struct SameRecord {
  template <class Record>
  Record operator()(Record record) const {
    return record;
  }
};

// The node of family To with the same id, name and kind: a leaf stays the same leaf, a
// computation holds `convert_record` of its record as the alternative of that record's type.
template <int To, int From, class ConvertRecord = SameRecord>
Node<To> convert_node(Node<From> node, ConvertRecord convert_record = {}) {
  Node<To> converted{std::move(node.id), std::move(node.name), {}};
  if (auto* leaf = std::get_if<LeafNodeV2>(&node.kind)) {
    converted.kind = std::move(*leaf);
    return converted;
  }
  converted.kind = ComputationNode<To>{std::visit(
      [&](auto& record) {
        auto upgraded = convert_record(std::move(record));
        return ComputationNodeKind<To>(std::in_place_type<decltype(upgraded)>, std::move(upgraded));
      },
      std::get<ComputationNode<From>>(node.kind).kind)};
  return converted;
}

// The commit of version To with the same texts and kind, for versions of one node family.
template <int To, int From>
Commit<To> move_commit(Commit<From> from) {
  static_assert(node_family_of<To> == node_family_of<From>);
  return {{std::move(from.id), std::move(from.name), std::move(from.enclave_data_room_id), std::move(from.history_pin),
           std::move(from.kind)}};
}

// The commit of version To with the same texts, its node converted into the next family.
template <int To, int From, class ConvertNode>
Commit<To> convert_commit(Commit<From> from, ConvertNode convert_node) {
  auto& added = std::get<0>(from.kind);
  AddComputationCommit<node_family_of<To>> converted{convert_node(std::move(added.node)), std::move(added.analysts),
                                                     std::move(added.enclave_specifications)};
  return {{std::move(from.id), std::move(from.name), std::move(from.enclave_data_room_id), std::move(from.history_pin),
           CommitKind<node_family_of<To>>(std::move(converted))}};
}

// The room of version To with every value moved across: the step between versions whose
// documents differ at most by switches that To adds.
template <int To, int From>
Room<To> move_room(Room<From> room) {
  return convert_room<To>(std::move(room), extend_configuration<To, From>, move_commit<To, From>);
}

}  // namespace tessel::data_science
