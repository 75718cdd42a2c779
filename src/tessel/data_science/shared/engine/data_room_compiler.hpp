#pragma once

#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/data_science/shared/engine/commit_compiler.hpp"
#include "tessel/data_science/shared/engine/configuration_compiler.hpp"

namespace tessel::data_science::engine {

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
  for (const auto& commit : interactive.commits) {
    auto compiled = compile_commit<Traits>(commit, std::move(context));
    commits.push_back(std::move(compiled.configuration_commit));
    encoded_commits.push_back(std::move(compiled.encoded));
    context = std::move(compiled.context);
  }
  return {std::move(data_room), std::move(commits), std::move(encoded_commits), std::move(context)};
}

}  // namespace tessel::data_science::engine
