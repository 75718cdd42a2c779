#pragma once

#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/data_science/shared/engine/commit_compiler.hpp"
#include "tessel/data_science/shared/engine/configuration_compiler.hpp"

namespace tessel::data_science::engine {

// Compiles the commits of an interactive room in order, each against the context the one before left; hands
// each compiled commit to `keep` and returns the context after the last one.
template <DocumentVersionTraits Traits, class Keep>
CompileContext<Traits::version> compile_commits(const InteractiveRoom<Traits::version>& interactive,
                                                CompileContext<Traits::version> context, Keep&& keep) {
  for (const auto& commit : interactive.commits) {
    auto compiled = compile_commit<Traits>(commit, std::move(context));
    context = std::move(compiled.context);
    keep(compiled);
  }
  return context;
}

// A static room compiles its configuration as not interactive and has no commits; an
// interactive room compiles its initial configuration as interactive, then every commit
// in order against the context the one before left. The first failure ends the compile.
// A room given to move from gives its configuration's nodes and participants to the context.
template <DocumentVersionTraits Traits, class Document>
requires std::same_as<std::remove_cvref_t<Document>, Room<Traits::version>> CompiledDataRoom<Traits::version>
compile_data_room(Document&& room) {
  constexpr int V = Traits::version;
  if (std::holds_alternative<RoomConfiguration<V>>(room)) {
    auto compiled = compile_configuration<Traits>(std::get<RoomConfiguration<V>>(std::forward<Document>(room)), false);
    return {std::move(compiled.data_room), {}, {}, std::move(compiled.context)};
  }
  auto&& interactive = std::get<InteractiveRoom<V>>(std::forward<Document>(room));
  auto [data_room, context] =
      compile_configuration<Traits>(std::forward<decltype(interactive)>(interactive).initial_configuration, true);
  std::vector<messages::ConfigurationCommit> commits;
  std::vector<std::string> encoded_commits;
  commits.reserve(interactive.commits.size());
  encoded_commits.reserve(interactive.commits.size());
  context = compile_commits<Traits>(interactive, std::move(context), [&](CompiledCommit<V>& compiled) {
    commits.push_back(std::move(compiled.configuration_commit));
    encoded_commits.push_back(std::move(compiled.encoded));
  });
  return {std::move(data_room), std::move(commits), std::move(encoded_commits), std::move(context)};
}

// The same for a room given to move from, writing its length-delimited DataRoom into `data_room` as it is made
// (encode_configuration) and keeping only the encodings of its commits.
template <DocumentVersionTraits Traits>
EncodedDataRoom<Traits::version> encode_data_room(Room<Traits::version>&& room, proto::Storage& data_room) {
  constexpr int V = Traits::version;
  if (auto* configuration = std::get_if<RoomConfiguration<V>>(&room)) {
    return {{}, encode_configuration<Traits>(std::move(*configuration), false, data_room)};
  }
  auto& interactive = std::get<InteractiveRoom<V>>(room);
  auto context = encode_configuration<Traits>(std::move(interactive.initial_configuration), true, data_room);
  std::vector<std::string> encoded_commits;
  encoded_commits.reserve(interactive.commits.size());
  context = compile_commits<Traits>(interactive, std::move(context), [&](CompiledCommit<V>& compiled) {
    encoded_commits.push_back(std::move(compiled.encoded));
  });
  return {std::move(encoded_commits), std::move(context)};
}

}  // namespace tessel::data_science::engine
