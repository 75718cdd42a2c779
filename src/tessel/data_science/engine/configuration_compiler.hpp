#pragma once

#include <concepts>
#include <cstddef>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/data_science/documents/configuration.hpp"
#include "tessel/data_science/engine/element_records.hpp"
#include "tessel/data_science/engine/enclave_specification_decoding.hpp"
#include "tessel/data_science/engine/family_traits.hpp"
#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/data_science/permissions/user_permissions.hpp"
#include "tessel/data_science/version_row.hpp"
#include "tessel/feature/element_ids.hpp"
#include "tessel/feature/room_elements.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/messages/data_room_encoder.hpp"
#include "tessel/proto/storage.hpp"
#include "tessel/util/size_hint.hpp"
#include "tessel/validation/node_builders.hpp"

namespace tessel::data_science::engine {

// The fields of the DataRoom of `configuration` that come before its initial configuration.
template <class Configuration>
messages::DataRoom data_room_head(const Configuration& configuration, bool interactive) {
  return {
      .id = configuration.id,
      .name = configuration.title,
      .description = configuration.description,
      .governance_protocol = feature::governance_protocol(interactive),
  };
}

// Compiles the elements of a configuration into `elements`; `context` becomes the state its commits start from.
// The elements come in four runs: one attestation specification per enclave specification, the elements of every
// node in list order, "authentication_method", one user permission per participant, which `permit` makes
// (permit(participant, base permissions, nodes, place)). After each specification, node and participant, `made` is
// called with `elements`, which it may empty. The first failure (in that order, the DCR secret id after the nodes)
// ends the compile; an element whose id an earlier one has is refused once its specification, node or participant
// is compiled, naming both sources (feature::ElementIds), except the Snowflake imports' environment, which every
// import appends again. A configuration given to move from gives its nodes and participants to the context; any
// other is copied from.
template <EngineTraits Traits, class Configuration, class Permit, class Made>
requires std::same_as<std::remove_cvref_t<Configuration>, ConfigurationSinceV4<Node<Traits::family>>>
void compile_configuration_elements(Configuration&& configuration, NodeCompileOptions options, bool interactive,
                                    const VersionRow& row, FamilyContext<Traits::family>& context,
                                    std::vector<messages::ConfigurationElement>& elements, Permit&& permit,
                                    Made&& made) {
  // Complete before any node compiles, so a node may name one listed after it.
  auto nodes = NodeMap<Traits::family>::make_entries(std::forward<Configuration>(configuration).nodes,
                                                     [](const auto& node) { return node.id; });
  context.nodes.insert_or_assign_all(nodes);
  // Nodes given to move from live on in the context: their emptied list is let go now, not after the compile.
  if constexpr (std::is_rvalue_reference_v<Configuration&&>) decltype(configuration.nodes)().swap(configuration.nodes);

  feature::ElementIds ids;
  // A node makes one element (most computations) to about seven (a validated table), three on average in most rooms;
  // every other source makes one.
  const std::size_t sources =
      configuration.enclave_specifications.size() + nodes.size() + 1 + configuration.participants.size();
  ids.reserve(sources + 2 * nodes.size(), sources);
  for (const auto& specification : configuration.enclave_specifications) {
    const std::size_t before = elements.size();
    decode_enclave_specification(specification, elements, context.enclave_specifications);
    record_elements(ids, elements, before, {"enclave specification", specification.id});
    made(elements);
  }
  // One scope serves every node: what it refers to stays in place while they compile.
  const auto scope = version_node_scope(row, elements, context.enclave_specifications, context.nodes, options);
  for (const auto& node : nodes) {
    const std::size_t before = elements.size();
    Traits::compile_node(node->second, scope);
    record_node_elements(ids, elements, before, node->second);
    made(elements);
  }
  const std::size_t before = elements.size();
  elements.push_back(feature::authentication_method_element(configuration.enclave_root_certificate_pem,
                                                            configuration.dcr_secret_id_base64));
  record_elements(ids, elements, before, {"room's authentication method", std::nullopt});
  made(elements);
  // The context holds the nodes now: their list is let go before the largest elements are made, which take its
  // memory. So are the table of ids (the participants' ids are recorded before their permissions are made) and a
  // refused id is still refused once its participant's permissions are made.
  decltype(nodes)().swap(nodes);
  std::size_t refused = 0;  // the first participant whose id is refused (the count of them: none is)
  std::exception_ptr refusal;
  try {
    for (; refused < configuration.participants.size(); ++refused) {
      const std::string& user = configuration.participants[refused].user;
      ids.add(participant_element_id(user), {"participant", user});
    }
  } catch (const CompileError&) {
    refusal = std::current_exception();
  }
  ids = {};
  for (std::size_t index = 0; index < configuration.participants.size(); ++index) {
    const Participant& participant = configuration.participants[index];
    permit(participant, build_base_user_permissions(configuration.enable_development, interactive), context.nodes,
           row.validation_permission_place);
    if (index == refused) std::rethrow_exception(refusal);
    made(elements);
  }

  context.participants = context_participants(std::forward<Configuration>(configuration).participants);
  context.timelines = initial_timelines(context.participants);
  context.enable_development = configuration.enable_development;
  context.interactive = interactive;
}

// Makes each participant's user permission element into `elements`.
template <EngineTraits Traits>
auto built_permissions(std::vector<messages::ConfigurationElement>& elements) {
  return [&elements](const Participant& participant, std::vector<messages::Permission> base,
                     const NodeMap<Traits::family>& nodes, ValidationPermissionPlace place) {
    Traits::build_user_permission_element(participant, std::move(base), elements, nodes, place);
  };
}

// The DataRoom of a configuration (see compile_configuration_elements).
template <EngineTraits Traits, class Configuration>
requires std::same_as<std::remove_cvref_t<Configuration>, ConfigurationSinceV4<Node<Traits::family>>> messages::DataRoom
compile_configuration(Configuration&& configuration, NodeCompileOptions options, bool interactive,
                      const VersionRow& row, FamilyContext<Traits::family>& context) {
  messages::DataRoom data_room = data_room_head(configuration, interactive);
  std::vector<messages::ConfigurationElement> elements;
  // A node compiles to one element (most computations) to about seven (a validated table): room for four each
  // spares most of the moves of growing one element at a time, and room not used is not touched.
  elements.reserve(configuration.enclave_specifications.size() + 4 * configuration.nodes.size() + 1 +
                   configuration.participants.size());
  compile_configuration_elements<Traits>(std::forward<Configuration>(configuration), options, interactive, row, context,
                                         elements, built_permissions<Traits>(elements), [](const auto&) {});
  data_room.initial_configuration = messages::DataRoomConfiguration{.elements = std::move(elements)};
  return data_room;
}

// The size of the elements of the last data science room encoded on this thread, of whichever version.
inline thread_local util::SizeHint last_elements_size;

// The same, writing the length-delimited DataRoom into `data_room` as its elements are made, each let go once it is
// written, so that they are never held all at once. Of the written elements whose ids later builders look for
// (validation::is_shared_node_id), one holding only the id stays in the list.
template <EngineTraits Traits, class Configuration>
requires std::same_as<std::remove_cvref_t<Configuration>, ConfigurationSinceV4<Node<Traits::family>>>
void encode_configuration(Configuration&& configuration, NodeCompileOptions options, bool interactive,
                          const VersionRow& row, FamilyContext<Traits::family>& context, proto::Storage& data_room) {
  messages::DataRoomEncoder encoder(data_room, data_room_head(configuration, interactive), last_elements_size.take());
  std::vector<messages::ConfigurationElement> elements;
  std::size_t kept = 0;  // the first elements are the kept ids, written before
  const auto write = [&](std::vector<messages::ConfigurationElement>& made) {
    for (std::size_t i = kept; i < made.size(); ++i) {
      encoder.add(made[i]);
      if (validation::is_shared_node_id(made[i].id)) made[kept++] = {.id = std::move(made[i].id)};
    }
    made.resize(kept);
  };
  if constexpr (EncodesUserPermissions<Traits>) {
    const auto encoded_permissions = [&](const Participant& participant, std::vector<messages::Permission> base,
                                         const NodeMap<Traits::family>& nodes, ValidationPermissionPlace place) {
      Traits::encode_user_permission_element(participant, base, encoder, nodes, place);
    };
    compile_configuration_elements<Traits>(std::forward<Configuration>(configuration), options, interactive, row,
                                           context, elements, encoded_permissions, write);
  } else {
    compile_configuration_elements<Traits>(std::forward<Configuration>(configuration), options, interactive, row,
                                           context, elements, built_permissions<Traits>(elements), write);
  }
  last_elements_size.keep(encoder.finish());
}

}  // namespace tessel::data_science::engine
