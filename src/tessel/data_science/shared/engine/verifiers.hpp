#pragma once

#include <utility>

#include "tessel/data_science/shared/engine/data_room_compiler.hpp"
#include "tessel/data_science/shared/verification.hpp"
#include "tessel/proto/debug_text.hpp"

namespace tessel::data_science::engine {

// Recompiles `commit` against `context` (a copy; the context after it is dropped) and
// requires the result to equal `given`. Throws VerificationError.
template <DocumentVersionTraits Traits>
void verify_commit(const messages::ConfigurationCommit& given, const Commit<Traits::version>& commit,
                   CompileContext<Traits::version> context) {
  const auto compiled = recompile([&] { return compile_commit<Traits>(commit, std::move(context)); });
  if (!messages::configuration_commit_equal(given, compiled.configuration_commit)) {
    throw_mismatch(proto::bounded_debug_text(given), proto::bounded_debug_text(compiled.configuration_commit));
  }
}

// Recompiles `room` and requires its DataRoom and commits to equal `given`. Throws
// VerificationError.
template <DocumentVersionTraits Traits>
void verify_data_room(const LowLevelDataRoom& given, const Room<Traits::version>& room) {
  auto compiled = recompile([&] { return compile_data_room<Traits>(room); });
  const LowLevelDataRoom recompiled{std::move(compiled.data_room), std::move(compiled.commits)};
  if (!low_level_data_room_equal(given, recompiled)) throw_mismatch(debug_text(given), debug_text(recompiled));
}

}  // namespace tessel::data_science::engine
