// Counts the allocations of the whole program, so that a benchmark can report them per
// iteration. Include it in exactly one translation unit of a benchmark binary: it replaces
// the global operator new and delete.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {

inline std::size_t allocations = 0;

// The allocations `run` makes, counted over one call.
template <class Run>
std::size_t allocations_of(Run&& run) {
  const std::size_t before = allocations;
  run();
  return allocations - before;
}

}  // namespace bench

// The compiler sees both halves and would take the free() in delete for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++bench::allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
