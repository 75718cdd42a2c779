#pragma once

#include <concepts>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/data_science/shared/compiled.hpp"
#include "tessel/data_science/shared/enclave_specification_decoding.hpp"
#include "tessel/data_science/shared/room_parts.hpp"
#include "tessel/data_science/shared/user_permissions.hpp"
#include "tessel/data_science/shared/version_traits.hpp"
#include "tessel/messages/data_room_encoder.hpp"
#include "tessel/proto/storage.hpp"
#include "tessel/validation/node_builders.hpp"

namespace tessel::data_science::engine {

// The switches of `configuration` that its nodes compile with: each one the configuration
// has, the default where it has none (enableForceSparkValidation is v8 on).
template <int V>
NodeCompileOptions node_compile_options(const RoomConfiguration<V>& configuration) {
  NodeCompileOptions options;
  if constexpr (requires { configuration.enable_force_spark_validation; }) {
    options.force_spark_validation = configuration.enable_force_spark_validation;
  }
  return options;
}

// The fields of the DataRoom of `configuration` that come before its initial configuration.
template <int V>
messages::DataRoom data_room_head(const RoomConfiguration<V>& configuration, bool interactive) {
  return {
      .id = configuration.id,
      .name = configuration.title,
      .description = configuration.description,
      .governance_protocol = governance_protocol(interactive),
  };
}

// Compiles the elements of a configuration into `elements` and returns the context its commits start from. The
// elements come in four runs: one attestation specification per enclave specification, the elements of every node
// in list order, "authentication_method", one user permission per participant. After each specification, node
// and participant, `made` is called with `elements`, which it may empty. The first failure (in that order, the
// DCR secret id after the nodes) ends the compile. A configuration given to move from gives its nodes and
// participants to the context; any other is copied from.
template <DocumentVersionTraits Traits, class Configuration, class Made>
requires std::same_as<std::remove_cvref_t<Configuration>, RoomConfiguration<Traits::version>>
    CompileContext<Traits::version> compile_configuration_elements(
        Configuration&& configuration, bool interactive, std::vector<messages::ConfigurationElement>& elements,
        Made&& made) {
  CompileContext<Traits::version> context;
  // Complete before any node compiles, so a node may name one listed after it.
  const auto nodes = NodeMap<node_family(Traits::version)>::make_entries(
      std::forward<Configuration>(configuration).nodes, [](const auto& node) { return node.id; });
  context.nodes.insert_or_assign_all(nodes);
  // Nodes given to move from live on in the context: their emptied list is let go now, not after the compile.
  if constexpr (std::is_rvalue_reference_v<Configuration&&>) decltype(configuration.nodes)().swap(configuration.nodes);

  for (const auto& specification : configuration.enclave_specifications) {
    decode_enclave_specification(specification, elements, context.enclave_specifications);
    made(elements);
  }
  const NodeCompileOptions options = node_compile_options(configuration);
  for (const auto& node : nodes) {
    Traits::compile_node(node->second,
                         version_node_scope<Traits>(elements, context.enclave_specifications, context.nodes, options));
    made(elements);
  }
  elements.push_back(
      authentication_method_element(configuration.enclave_root_certificate_pem, configuration.dcr_secret_id_base64));
  made(elements);
  for (const Participant& participant : configuration.participants) {
    Traits::build_user_permission_element(participant,
                                          build_base_user_permissions(configuration.enable_development, interactive),
                                          elements, context.nodes);
    made(elements);
  }

  context.participants = context_participants(std::forward<Configuration>(configuration).participants);
  context.timelines = initial_timelines(context.participants);
  context.enable_development = configuration.enable_development;
  context.interactive = interactive;
  return context;
}

// The DataRoom of a configuration and the context its commits start from (see compile_configuration_elements).
template <DocumentVersionTraits Traits, class Configuration>
requires std::same_as<std::remove_cvref_t<Configuration>, RoomConfiguration<Traits::version>>
    CompiledConfiguration<Traits::version> compile_configuration(Configuration&& configuration, bool interactive) {
  messages::DataRoom data_room = data_room_head(configuration, interactive);
  std::vector<messages::ConfigurationElement> elements;
  // A node compiles to one element (most computations) to about seven (a validated table): room for four each
  // spares most of the moves of growing one element at a time, and room not used is not touched.
  elements.reserve(configuration.enclave_specifications.size() + 4 * configuration.nodes.size() + 1 +
                   configuration.participants.size());
  auto context = compile_configuration_elements<Traits>(std::forward<Configuration>(configuration), interactive,
                                                        elements, [](const auto&) {});
  data_room.initial_configuration = messages::DataRoomConfiguration{.elements = std::move(elements)};
  return {std::move(data_room), std::move(context)};
}

// The same, writing the length-delimited DataRoom into `data_room` as its elements are made, each let go once it is
// written, so that they are never held all at once; returns the context. Of the written elements whose ids later
// builders look for (validation::is_shared_node_id), one holding only the id stays in the list.
template <DocumentVersionTraits Traits, class Configuration>
requires std::same_as<std::remove_cvref_t<Configuration>, RoomConfiguration<Traits::version>>
    CompileContext<Traits::version> encode_configuration(Configuration&& configuration, bool interactive,
                                                         proto::Storage& data_room) {
  messages::DataRoomEncoder encoder(data_room, data_room_head(configuration, interactive));
  std::vector<messages::ConfigurationElement> elements;
  std::size_t kept = 0;  // the first elements are the kept ids, written before
  const auto write = [&](std::vector<messages::ConfigurationElement>& made) {
    for (std::size_t i = kept; i < made.size(); ++i) {
      encoder.add(made[i]);
      if (validation::is_shared_node_id(made[i].id)) made[kept++] = {.id = std::move(made[i].id)};
    }
    made.resize(kept);
  };
  auto context =
      compile_configuration_elements<Traits>(std::forward<Configuration>(configuration), interactive, elements, write);
  encoder.finish();
  return context;
}

}  // namespace tessel::data_science::engine
