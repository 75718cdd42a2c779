#pragma once

#include "tessel/data_science/engine/commit_compiler.hpp"
#include "tessel/data_science/verification/verification.hpp"
#include "tessel/proto/debug_text.hpp"

namespace tessel::data_science::engine {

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
