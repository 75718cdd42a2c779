#include "tessel/util/prefault.hpp"

#include <cstdint>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tessel::util {
namespace {

// The advice given, each -1 where the system has no such advice.
#ifdef MADV_POPULATE_WRITE
constexpr int populate_write = MADV_POPULATE_WRITE;
#else
constexpr int populate_write = -1;
#endif
#ifdef MADV_HUGEPAGE
constexpr int huge_pages = MADV_HUGEPAGE, no_huge_pages = MADV_NOHUGEPAGE;
#else
constexpr int huge_pages = -1, no_huge_pages = -1;
#endif

// The size of a huge page, where the system has them.
constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;

// Gives the system `advice` for the whole blocks of `alignment` bytes (a power of two) inside [begin, end). A kernel
// without the advice refuses it, which changes nothing: the pages then fault in as they are written.
void advise_aligned(char* begin, char* end, std::uintptr_t alignment, int advice) {
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + alignment - 1) & ~(alignment - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(alignment - 1);
  if (advice < 0 || last <= first) return;
#if __has_include(<sys/mman.h>)
  madvise(reinterpret_cast<void*>(first), last - first, advice);
#endif
}

}  // namespace

void prefault(char* begin, char* end) {
#if __has_include(<sys/mman.h>)
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
#else
  constexpr std::uintptr_t page = 4096;
#endif
  advise_aligned(begin, end, page, populate_write);
}

void advise_huge_pages(char* begin, char* end) { advise_aligned(begin, end, huge_page, huge_pages); }

void end_huge_page_advice(char* begin, char* end) { advise_aligned(begin, end, huge_page, no_huge_pages); }

}  // namespace tessel::util
