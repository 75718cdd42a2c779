#include "tessel/util/prefault.hpp"

#include <cstdint>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tessel::util {
namespace {

// Gives the system `advice` for the whole blocks of `alignment` bytes (a power of two) inside [begin, end). A kernel
// without the advice refuses it, which changes nothing: the pages then fault in as they are written.
[[maybe_unused]] void advise_aligned(char* begin, char* end, std::uintptr_t alignment, [[maybe_unused]] int advice) {
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + alignment - 1) & ~(alignment - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(alignment - 1);
#if __has_include(<sys/mman.h>)
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, advice);
#endif
}

// The size of a huge page, where the system has them.
[[maybe_unused]] constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;

}  // namespace

void prefault(char* begin, char* end) {
#ifdef MADV_POPULATE_WRITE
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  advise_aligned(begin, end, page, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)end;
#endif
}

void advise_huge_pages(char* begin, char* end) {
#ifdef MADV_HUGEPAGE
  advise_aligned(begin, end, huge_page, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)end;
#endif
}

void end_huge_page_advice(char* begin, char* end) {
#ifdef MADV_NOHUGEPAGE
  advise_aligned(begin, end, huge_page, MADV_NOHUGEPAGE);
#else
  (void)begin;
  (void)end;
#endif
}

}  // namespace tessel::util
