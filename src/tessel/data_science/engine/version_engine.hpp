#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/data_science/engine/compiled.hpp"
#include "tessel/data_science/engine/family_engine.hpp"
#include "tessel/data_science/verification/verification.hpp"
#include "tessel/data_science/version_shape.hpp"

// The compilers and verifiers of document version V over `Engine`, the engine of its node
// family (FamilyEngine, declared in family_engine.hpp and compiled once per family): what a
// version adds is its row, its switches, the type of its context and the list of its commits.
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

// The DataRoom of a configuration and the context its commits start from
// (engine/configuration_compiler.hpp).
template <class Engine, int V>
CompiledConfiguration<V> compile_configuration(const RoomConfiguration<V>& configuration, bool interactive) {
  CompileContext<V> context;
  messages::DataRoom data_room = Engine::compile_configuration(configuration, node_compile_options(configuration),
                                                               interactive, own_row<V>(), context);
  return {std::move(data_room), std::move(context)};
}

// Compiles one commit against the room state `context` and returns the ConfigurationCommit
// with the next context (engine/commit_compiler.hpp).
template <class Engine, int V>
CompiledCommit<V> compile_commit(const Commit<V>& commit, CompileContext<V> context) {
  auto compiled = Engine::compile_commit(commit, context, own_row<V>());
  return {std::move(compiled.configuration_commit), std::move(compiled.encoded), std::move(context)};
}

// Recompiles `commit` against `context` (a copy; the context after it is dropped) and
// requires the result to equal `given`. Throws VerificationError.
template <class Engine, int V>
void verify_commit(const messages::ConfigurationCommit& given, const Commit<V>& commit, CompileContext<V> context) {
  Engine::verify_commit(given, commit, context, own_row<V>());
}

// The configuration of `room`: a static room's own, an interactive room's initial one.
template <int V>
const RoomConfiguration<V>& room_configuration(const Room<V>& room) {
  const auto* interactive = std::get_if<InteractiveRoom<V>>(&room);
  return interactive != nullptr ? interactive->initial_configuration : std::get<RoomConfiguration<V>>(room);
}

template <int V>
RoomConfiguration<V>& room_configuration(Room<V>& room) {
  auto* interactive = std::get_if<InteractiveRoom<V>>(&room);
  return interactive != nullptr ? interactive->initial_configuration : std::get<RoomConfiguration<V>>(room);
}

// The commits of `room` as its family's, for its family's engine: none for a static room.
template <int V>
CommitList<node_family_of<V>> room_commits(const Room<V>& room) {
  const auto* interactive = std::get_if<InteractiveRoom<V>>(&room);
  if (interactive == nullptr) return {};
  return {interactive->commits.data(), interactive->commits.size(),
          [](const void* first, std::size_t index) -> const FamilyCommit<node_family_of<V>>& {
            return static_cast<const Commit<V>*>(first)[index];
          }};
}

// A static room compiles its configuration as not interactive and has no commits; an
// interactive room compiles its initial configuration as interactive, then every commit
// in order against the context the one before left (engine/room_compiler.hpp). The first failure
// ends the compile. A room given to move from gives its configuration's nodes and participants to
// the context.
template <class Engine, int V, class Document>
requires std::same_as<std::remove_cvref_t<Document>, Room<V>> CompiledDataRoom<V> compile_data_room(Document&& room) {
  const bool interactive = std::holds_alternative<InteractiveRoom<V>>(room);
  auto& configuration = room_configuration(room);
  const NodeCompileOptions options = node_compile_options(configuration);
  CompileContext<V> context;
  CompiledRoom compiled = [&] {
    if constexpr (std::is_lvalue_reference_v<Document>) {
      return Engine::compile_room(std::as_const(configuration), options, interactive, room_commits(room), own_row<V>(),
                                  context);
    } else {
      return Engine::compile_room(std::move(configuration), options, interactive, room_commits(room), own_row<V>(),
                                  context);
    }
  }();
  return {std::move(compiled.data_room), std::move(compiled.commits), std::move(compiled.encoded_commits),
          std::move(context)};
}

// The same for a room given to move from, writing its length-delimited DataRoom into `data_room` as its elements
// are made (engine/configuration_compiler.hpp) and keeping only the encodings of its commits.
template <class Engine, int V>
EncodedDataRoom<V> encode_data_room(Room<V>&& room, proto::Storage& data_room) {
  EncodedDataRoom<V> encoded;
  const bool interactive = std::holds_alternative<InteractiveRoom<V>>(room);
  RoomConfiguration<V>& configuration = room_configuration(room);
  const NodeCompileOptions options = node_compile_options(configuration);
  encoded.encoded_commits = Engine::encode_room(std::move(configuration), options, interactive, room_commits(room),
                                                own_row<V>(), encoded.context, data_room);
  return encoded;
}

// Recompiles `room` and requires its DataRoom and commits to equal `given`. Throws
// VerificationError.
template <class Engine, int V>
void verify_data_room(const GivenDataRoom& given, const Room<V>& room) {
  const RoomConfiguration<V>& configuration = room_configuration(room);
  Engine::verify_room(given, configuration, node_compile_options(configuration),
                      std::holds_alternative<InteractiveRoom<V>>(room), room_commits(room), own_row<V>());
}

}  // namespace tessel::data_science::engine
