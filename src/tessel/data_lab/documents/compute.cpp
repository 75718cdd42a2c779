/*
 * Gives compiling code its two checks on a compute part: that its version is known, and that its
 * embedding count is within the limit.
 */
#include "tessel/data_lab/documents/compute.hpp"

#include <fmt/format.h>

#include "tessel/error.hpp"
#include "tessel/versioned/compile_built.hpp"

namespace tessel::data_lab {

const Compute& known_compute(const ComputeOrUnknown& compute) {
  return versioned::known_compute(compute, versioned::unknown_compute_version);
}

void refuse_excessive_num_embeddings(std::uint64_t num_embeddings) {
  // The limit itself is allowed: 65536 passes, 65537 throws.
  if (num_embeddings <= max_num_embeddings) return;
  throw CompileError(
      fmt::format("numEmbeddings {} is above the limit of {} embedding columns", num_embeddings, max_num_embeddings));
}

}  // namespace tessel::data_lab
