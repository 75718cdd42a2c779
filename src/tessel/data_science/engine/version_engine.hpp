#pragma once

#include <concepts>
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
// version adds is its row, its switches and the type of its context.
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
// (engine/configuration_compiler.hpp). A configuration given to move from gives its nodes and
// participants to the context.
template <class Engine, int V, class Configuration>
requires std::same_as<std::remove_cvref_t<Configuration>, RoomConfiguration<V>> CompiledConfiguration<V>
compile_configuration(Configuration&& configuration, bool interactive) {
  CompileContext<V> context;
  const NodeCompileOptions options = node_compile_options(configuration);
  messages::DataRoom data_room = Engine::compile_configuration(std::forward<Configuration>(configuration), options,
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

// Compiles the commits of an interactive room in order, each against the context the one before left, which
// `context` then holds; hands each compiled commit to `keep`.
template <class Engine, int V, class Keep>
void compile_commits(const InteractiveRoom<V>& interactive, CompileContext<V>& context, Keep&& keep) {
  for (const auto& commit : interactive.commits) keep(Engine::compile_commit(commit, context, own_row<V>()));
}

// A static room compiles its configuration as not interactive and has no commits; an
// interactive room compiles its initial configuration as interactive, then every commit
// in order against the context the one before left. The first failure ends the compile.
// A room given to move from gives its configuration's nodes and participants to the context.
template <class Engine, int V, class Document>
requires std::same_as<std::remove_cvref_t<Document>, Room<V>> CompiledDataRoom<V> compile_data_room(Document&& room) {
  if (std::holds_alternative<RoomConfiguration<V>>(room)) {
    auto compiled =
        compile_configuration<Engine, V>(std::get<RoomConfiguration<V>>(std::forward<Document>(room)), false);
    return {std::move(compiled.data_room), {}, {}, std::move(compiled.context)};
  }
  auto&& interactive = std::get<InteractiveRoom<V>>(std::forward<Document>(room));
  auto [data_room, context] =
      compile_configuration<Engine, V>(std::forward<decltype(interactive)>(interactive).initial_configuration, true);
  std::vector<messages::ConfigurationCommit> commits;
  std::vector<std::string> encoded_commits;
  commits.reserve(interactive.commits.size());
  encoded_commits.reserve(interactive.commits.size());
  compile_commits<Engine, V>(interactive, context, [&](CompiledCommitMessage compiled) {
    commits.push_back(std::move(compiled.configuration_commit));
    encoded_commits.push_back(std::move(compiled.encoded));
  });
  return {std::move(data_room), std::move(commits), std::move(encoded_commits), std::move(context)};
}

// The same for a room given to move from, writing its length-delimited DataRoom into `data_room` as its elements
// are made (engine/configuration_compiler.hpp) and keeping only the encodings of its commits.
template <class Engine, int V>
EncodedDataRoom<V> encode_data_room(Room<V>&& room, proto::Storage& data_room) {
  EncodedDataRoom<V> encoded;
  const bool interactive = std::holds_alternative<InteractiveRoom<V>>(room);
  RoomConfiguration<V>& configuration =
      interactive ? std::get<InteractiveRoom<V>>(room).initial_configuration : std::get<RoomConfiguration<V>>(room);
  const NodeCompileOptions options = node_compile_options(configuration);
  Engine::encode_configuration(std::move(configuration), options, interactive, own_row<V>(), encoded.context,
                               data_room);
  if (!interactive) return encoded;
  const auto& commits = std::get<InteractiveRoom<V>>(room);
  encoded.encoded_commits.reserve(commits.commits.size());
  compile_commits<Engine, V>(commits, encoded.context, [&](CompiledCommitMessage compiled) {
    encoded.encoded_commits.push_back(std::move(compiled.encoded));
  });
  return encoded;
}

// Recompiles `room` and requires its DataRoom and commits to equal `given`. Throws
// VerificationError.
template <class Engine, int V>
void verify_data_room(const GivenDataRoom& given, const Room<V>& room) {
  auto compiled = recompile([&] { return compile_data_room<Engine, V>(room); });
  require_equal(given, LowLevelDataRoom{std::move(compiled.data_room), std::move(compiled.commits)});
}

}  // namespace tessel::data_science::engine
