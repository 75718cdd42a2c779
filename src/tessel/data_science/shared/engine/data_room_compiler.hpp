#pragma once

#include <utility>
#include <variant>

#include "tessel/data_science/shared/engine/commit_compiler.hpp"
#include "tessel/data_science/shared/engine/configuration_compiler.hpp"

namespace tessel::data_science::engine {

// A static room compiles its configuration as not interactive and has no commits; an
// interactive room compiles its initial configuration as interactive, then every commit
// in order against the context the one before left. The first failure ends the compile.
template <DocumentVersionTraits Traits>
CompiledDataRoom<Traits::version> compile_data_room(const Room<Traits::version>& room) {
  constexpr int V = Traits::version;
  if (const auto* configuration = std::get_if<RoomConfiguration<V>>(&room)) {
    auto compiled = compile_configuration<Traits>(*configuration, false);
    return {std::move(compiled.data_room), {}, std::move(compiled.context)};
  }
  const auto& interactive = std::get<InteractiveRoom<V>>(room);
  auto [data_room, context] = compile_configuration<Traits>(interactive.initial_configuration, true);
  std::vector<messages::ConfigurationCommit> commits;
  commits.reserve(interactive.commits.size());
  for (const auto& commit : interactive.commits) {
    auto compiled = compile_commit<Traits>(commit, std::move(context));
    commits.push_back(std::move(compiled.configuration_commit));
    context = std::move(compiled.context);
  }
  return {std::move(data_room), std::move(commits), std::move(context)};
}

}  // namespace tessel::data_science::engine
