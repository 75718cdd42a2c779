/*
 * Guards compilation against too many embedding columns: a count equal to the limit passes, a
 * larger one throws CompileError with both numbers.
 */
#include "tessel/data_lab/documents/embeddings_limit.hpp"

#include <fmt/format.h>

#include "tessel/error.hpp"

namespace tessel::data_lab {

void refuse_excessive_num_embeddings(std::uint64_t num_embeddings) {
  if (num_embeddings <= max_num_embeddings) return;
  throw CompileError(
      fmt::format("numEmbeddings {} is above the limit of {} embedding columns", num_embeddings, max_num_embeddings));
}

}  // namespace tessel::data_lab
