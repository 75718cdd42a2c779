#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/data_science/engine/element_records.hpp"
#include "tessel/data_science/engine/enclave_specification_decoding.hpp"
#include "tessel/data_science/engine/family_engine.hpp"
#include "tessel/data_science/engine/family_traits.hpp"
#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/data_science/history/history_pin.hpp"
#include "tessel/data_science/permissions/user_permissions.hpp"
#include "tessel/data_science/verification/verification.hpp"
#include "tessel/data_science/version_row.hpp"
#include "tessel/error.hpp"
#include "tessel/feature/element_ids.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/debug_text.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/util/hex.hpp"

namespace tessel::data_science::engine {

// Builds the element of one participant into `target` with the context's base permissions.
template <EngineTraits Traits>
void build_participant_element(const Participant& participant, std::vector<messages::ConfigurationElement>& target,
                               const FamilyContext<Traits::family>& context, const VersionRow& row) {
  Traits::build_user_permission_element(participant,
                                        build_base_user_permissions(context.enable_development, context.interactive),
                                        target, context.nodes, row.validation_permission_place);
}

// Compiles one commit against the room state `context`, which then holds the state after it,
// and returns the ConfigurationCommit. A commit written against an older point than the newest is
// merged: its node must be new to the whole room, and the user permissions it changes
// are built from the participants of that point. Two elements that the commit adds with one id
// are refused (feature::ElementIds).
template <EngineTraits Traits>
CompiledCommitMessage compile_commit(const FamilyCommit<Traits::family>& commit, FamilyContext<Traits::family>& context,
                                     const VersionRow& row) {
  const std::string id_bytes = with_context("Failed to decode enclave_data_room_id: ",
                                            [&] { return util::hex_decode(commit.enclave_data_room_id); });
  const std::string pin =
      with_context("Failed to decode history_pin: ", [&] { return util::hex_decode(commit.history_pin); });
  const std::size_t point = find_history_point(context, id_bytes, pin);
  const bool merge = point != context.history.size();

  const auto& addition = std::get<0>(commit.kind);
  const std::string& node_id = addition.node.id;
  if (merge && context.nodes.contains(node_id)) {
    throw CompileError("Merge conflict: Trying to add node that was added previously");
  }
  if (!context.nodes.try_emplace(node_id, addition.node).second) {
    throw CompileError("Node with id " + util::bounded(node_id) + " already exists");
  }

  std::vector<messages::ConfigurationElement> added;
  std::vector<messages::ConfigurationElement> changed;
  feature::ElementIds added_ids;  // no two added elements share an id
  for (const auto& specification : addition.enclave_specifications) {
    const std::size_t before = added.size();
    decode_enclave_specification(specification, added, context.enclave_specifications);
    record_elements(added_ids, added, before, {"enclave specification", specification.id});
  }
  const std::size_t before = added.size();
  Traits::compile_node(addition.node,
                       version_node_scope(row, added, context.enclave_specifications, context.nodes, {}));
  record_node_elements(added_ids, added, before, addition.node);

  const std::size_t new_point = context.history.size() + 1;
  // The analyst's name, which the ids keep, is the commit's own.
  const auto add_participant = [&](const Participant& participant, const std::string& analyst) {
    build_participant_element<Traits>(participant, added, context, row);
    added_ids.add(added.back().id, {"analyst", analyst});
  };
  for (const std::string& analyst : addition.analysts) {
    const ParticipantPermission permission = AnalystPermission{.node_id = node_id};
    const auto [current, is_new] = grant_permission(context, new_point, analyst, permission);
    if (is_new) {
      add_participant(to_participant(current), analyst);
    } else if (!merge) {
      build_participant_element<Traits>(to_participant(current), changed, context, row);
    } else if (std::optional<Participant> then = participant_at(context, point, analyst)) {
      then->permissions.push_back(permission);
      build_participant_element<Traits>(*then, changed, context, row);
    } else {
      add_participant({.user = analyst, .permissions = {permission}}, analyst);
    }
  }

  messages::ConfigurationCommit configuration_commit{
      .id = commit.id, .name = commit.name, .data_room_id = id_bytes, .data_room_history_pin = pin};
  configuration_commit.modifications.reserve(added.size() + changed.size());
  for (auto& element : added) {
    configuration_commit.modifications.push_back({.modification = messages::AddModification{std::move(element)}});
  }
  for (auto& element : changed) {
    configuration_commit.modifications.push_back({.modification = messages::ChangeModification{std::move(element)}});
  }

  std::string encoded = proto::encode_length_delimited(configuration_commit);
  auto [next_pin, pin_stream] =
      next_history_pin(id_bytes, context.history, commit_digest(proto::delimited_body(encoded)));
  append_history_entry(context, {.commit = commit,
                                 .configuration_commit = configuration_commit,
                                 .history_pin = std::move(next_pin),
                                 .pin_stream = std::move(pin_stream)});
  return {std::move(configuration_commit), std::move(encoded)};
}

// Recompiles `commit` against `context` (whose state after it is not wanted) and requires the
// result to equal `given`. Throws VerificationError.
template <EngineTraits Traits>
void verify_commit(const messages::ConfigurationCommit& given, const FamilyCommit<Traits::family>& commit,
                   FamilyContext<Traits::family>& context, const VersionRow& row) {
  const auto compiled = recompile([&] { return compile_commit<Traits>(commit, context, row); });
  if (!messages::configuration_commit_equal(given, compiled.configuration_commit)) {
    throw_mismatch(proto::bounded_debug_text(given), proto::bounded_debug_text(compiled.configuration_commit));
  }
}

}  // namespace tessel::data_science::engine
