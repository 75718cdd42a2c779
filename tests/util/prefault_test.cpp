#include "tessel/util/prefault.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Faulting pages in and advising huge pages (and taking the advice back) leave every byte as it was, inside the range
// and around it, for ranges that start and end within pages or huge pages, span none or are empty.
TEST(Prefault, LeavesTheBytesAsTheyAre) {
  constexpr std::size_t page = std::size_t{1} << 12;
  constexpr std::size_t huge_page = std::size_t{2} << 20;
  constexpr std::size_t size = 5 * huge_page / 2;
  std::vector<char> block(size);
  for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>(i * 7 + 1);
  const std::vector<char> before = block;
  const struct {
    std::size_t begin, end;
  } ranges[] = {{0, size},       {1, size - 1},        {100, 200},
                {4000, 4000},    {3 * page, 2 * page}, {huge_page / 2, 2 * huge_page + 1},
                {page, 5 * page}};
  const struct {
    const char* name;
    void (*call)(char*, char*);
  } calls[] = {{"prefault", tessel::util::prefault},
               {"advise_huge_pages", tessel::util::advise_huge_pages},
               {"end_huge_page_advice", tessel::util::end_huge_page_advice}};
  for (const auto& call : calls) {
    for (const auto& range : ranges) {
      call.call(block.data() + range.begin, block.data() + range.end);
      EXPECT_EQ(block, before) << call.name << " " << range.begin << ".." << range.end;
    }
  }
}

}  // namespace
