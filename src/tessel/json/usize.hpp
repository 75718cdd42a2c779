#pragma once

#include <cstddef>

namespace tessel::json {

// A size or index that its failure texts name "usize" (a plain std::uint64_t is "u64").
// Converts to and from std::size_t implicitly.
struct Usize {
  std::size_t value = 0;

  constexpr Usize() = default;
  constexpr Usize(std::size_t v) : value(v) {}  // NOLINT: implicit by design
  constexpr operator std::size_t() const { return value; }
};

}  // namespace tessel::json
