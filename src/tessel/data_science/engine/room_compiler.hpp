#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/data_science/engine/commit_compiler.hpp"
#include "tessel/data_science/engine/configuration_compiler.hpp"
#include "tessel/data_science/engine/family_engine.hpp"
#include "tessel/data_science/verification/verification.hpp"
#include "tessel/data_science/version_row.hpp"

namespace tessel::data_science::engine {

// Compiles a room: its configuration as `interactive` says (engine/configuration_compiler.hpp), then
// `commits` in order, each against the context the one before left, which `context` then holds
// (engine/commit_compiler.hpp). The first failure ends the compile. A configuration given to move
// from gives its nodes and participants to the context.
template <EngineTraits Traits, class Configuration>
requires std::same_as<std::remove_cvref_t<Configuration>, ConfigurationSinceV4<Node<Traits::family>>> CompiledRoom
compile_room(Configuration&& configuration, NodeCompileOptions options, bool interactive,
             CommitList<Traits::family> commits, const VersionRow& row, FamilyContext<Traits::family>& context) {
  CompiledRoom room{.data_room = compile_configuration<Traits>(std::forward<Configuration>(configuration), options,
                                                               interactive, row, context)};
  room.commits.reserve(commits.count);
  room.encoded_commits.reserve(commits.count);
  for (std::size_t index = 0; index < commits.count; ++index) {
    CompiledCommitMessage compiled = compile_commit<Traits>(commits.at(commits.first, index), context, row);
    room.commits.push_back(std::move(compiled.configuration_commit));
    room.encoded_commits.push_back(std::move(compiled.encoded));
  }
  return room;
}

// The same, writing the length-delimited DataRoom into `data_room` as its elements are made
// (engine/configuration_compiler.hpp) and keeping only the encodings of the commits.
template <EngineTraits Traits>
std::vector<std::string> encode_room(ConfigurationSinceV4<Node<Traits::family>>&& configuration,
                                     NodeCompileOptions options, bool interactive, CommitList<Traits::family> commits,
                                     const VersionRow& row, FamilyContext<Traits::family>& context,
                                     proto::Storage& data_room) {
  encode_configuration<Traits>(std::move(configuration), options, interactive, row, context, data_room);
  std::vector<std::string> encoded_commits;
  encoded_commits.reserve(commits.count);
  for (std::size_t index = 0; index < commits.count; ++index) {
    encoded_commits.push_back(compile_commit<Traits>(commits.at(commits.first, index), context, row).encoded);
  }
  return encoded_commits;
}

// Recompiles a room and requires its DataRoom and commits to equal `given`. Throws
// VerificationError.
template <EngineTraits Traits>
void verify_room(const GivenDataRoom& given, const ConfigurationSinceV4<Node<Traits::family>>& configuration,
                 NodeCompileOptions options, bool interactive, CommitList<Traits::family> commits,
                 const VersionRow& row) {
  FamilyContext<Traits::family> context;
  CompiledRoom compiled =
      recompile([&] { return compile_room<Traits>(configuration, options, interactive, commits, row, context); });
  require_equal(given, LowLevelDataRoom{std::move(compiled.data_room), std::move(compiled.commits)});
}

}  // namespace tessel::data_science::engine
