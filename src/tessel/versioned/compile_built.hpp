#pragma once

#include <string>
#include <string_view>

#include "tessel/error.hpp"
#include "tessel/versioned/built_versions.hpp"

// The dispatch of a family's compile: the known compute of a DCR handed to the compiler of
// its version, for the versions this build compiles.
namespace tessel::versioned {

// The refusal of a null ("unknown") compute by the data lab and lookalike media compilers.
inline constexpr std::string_view unknown_compute_version =
    "Encountered an unknown compute version that is not known to this version of the compiler";

// The known compute of a "compute" entry (`std::optional<Versions> known`, empty when the
// entry is unknown); an unknown compute throws CompileError `unknown_text`.
template <class ComputeOrUnknown>
const auto& known_compute(const ComputeOrUnknown& compute, std::string_view unknown_text) {
  if (!compute.known) throw CompileError(std::string(unknown_text));
  return *compute.known;
}

// `compile(record)` for the known compute's record (as `Record<V>`) when its version V is in
// `Built`. An unknown compute throws CompileError `unknown_text`; a version outside `Built`
// (every version when the build compiles none) throws "not available in this build".
template <class Result, class Built, class ComputeOrUnknown, class Compile>
Result compile_known_compute(const ComputeOrUnknown& compute, std::string_view unknown_text, Compile&& compile) {
  [[maybe_unused]] const auto& known = known_compute(compute, unknown_text);
  if constexpr (Built::list.empty()) {
    refuse_unbuilt_version();
  } else {
    return visit_built<Built>(known, compile);
  }
}

}  // namespace tessel::versioned
