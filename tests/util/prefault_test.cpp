#include "tessel/util/prefault.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Faulting pages in leaves every byte as it was, inside the range and around it, for ranges that start and end
// within pages, span none or are empty.
TEST(Prefault, LeavesTheBytesAsTheyAre) {
  constexpr std::size_t size = std::size_t{5} << 12;
  std::vector<char> block(size);
  for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>(i * 7 + 1);
  const std::vector<char> before = block;
  const struct {
    std::size_t begin, end;
  } ranges[] = {{0, size}, {1, size - 1}, {100, 200}, {4000, 4000}, {3 << 12, 2 << 12}};
  for (const auto& range : ranges) {
    tessel::util::prefault(block.data() + range.begin, block.data() + range.end);
    EXPECT_EQ(block, before) << range.begin << ".." << range.end;
  }
}

}  // namespace
