#pragma once

#include <cstdint>

// The most embedding columns a compile builds. The documents take any 64-bit count, but
// every column is built in memory, so a larger count is refused instead of allocated.
namespace tessel::data_lab {

inline constexpr std::uint64_t max_num_embeddings = 65536;

// Throws CompileError naming the value when it is above the limit.
void refuse_excessive_num_embeddings(std::uint64_t num_embeddings);

}  // namespace tessel::data_lab
