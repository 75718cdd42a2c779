#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

namespace tessel::util {

// The most room a size hint reserves ahead, in bytes.
inline constexpr std::size_t size_hint_bound = std::size_t{64} << 20;

// The size of the last result of one kind made on a thread, as a hint for the next one: results of one kind mostly
// come out alike in size, so reserving room for the hint spares most of the growing. A hint may only make a call
// faster, never make it fail: it reserves at most `size_hint_bound` bytes, it halves each time it is taken (so that
// a call that fails, or a run of smaller results, lowers it), and a reservation that fails is given up for growing
// to the exact size.
class SizeHint {
 public:
  // The hinted size, in items of `item_size` bytes, at most the bound's worth; halves the hint until `keep`.
  std::size_t take(std::size_t item_size = 1) {
    const std::size_t hinted = std::min(last_, size_hint_bound / item_size);
    last_ /= 2;
    return hinted;
  }
  // Remembers the size of the result made.
  void keep(std::size_t size) { last_ = size; }

 private:
  std::size_t last_ = 0;
};

// Runs `reserve()`; a reservation that finds no memory is given up, leaving the call to grow as it goes.
template <class Reserve>
void try_reserve(Reserve&& reserve) {
  try {
    reserve();
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace tessel::util
