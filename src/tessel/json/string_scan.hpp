#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessel::json {

static_assert(std::endian::native == std::endian::little, "the string scan reads words little-endian");

namespace scan {

inline constexpr std::uint64_t ones = 0x0101010101010101ULL;
inline constexpr std::uint64_t highs = 0x8080808080808080ULL;

inline std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Four bytes in the low half; the zero bytes above them read as stops.
inline std::uint64_t load_half(const char* p) {
  std::uint32_t half;
  std::memcpy(&half, p, sizeof half);
  return half;
}

// High bits marking the bytes of `word` that end a plain run: a quote, a backslash, a byte
// below 0x20. The lowest mark is exact (marks above it may be spurious).
inline std::uint64_t stops(std::uint64_t word) {
  const std::uint64_t quote = word ^ (ones * '"');
  const std::uint64_t backslash = word ^ (ones * '\\');
  return (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | ((word - ones * 0x20) & ~word)) & highs;
}

// The number of bytes before the first stop marked in `marks` (8 when none is).
inline int plain_bytes(std::uint64_t marks) { return marks == 0 ? 8 : std::countr_zero(marks) / 8; }

inline std::uint64_t first_bytes(std::uint64_t word, int count) {
  return count == 8 ? word : word & ((std::uint64_t{1} << (8 * count)) - 1);
}

// Whether the `size` bytes at `a` and `b` are the same. Keys are short, so they are compared
// as words that may overlap rather than by a call to memcmp.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t size) {
  if (size > 32) return std::memcmp(a, b, size) == 0;
  if (size > 16) {
    return load(a) == load(b) && load(a + 8) == load(b + 8) && load(a + size - 16) == load(b + size - 16) &&
           load(a + size - 8) == load(b + size - 8);
  }
  if (size >= 8) return load(a) == load(b) && load(a + size - 8) == load(b + size - 8);
  if (size >= 4) return load_half(a) == load_half(b) && load_half(a + size - 4) == load_half(b + size - 4);
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Copies the `count` bytes at `p` to `out`: fewer than sixteen by a few loads and stores that
// may overlap, rather than by a call to memcpy.
[[gnu::always_inline]] inline void copy_bytes(char* out, const char* p, std::size_t count) {
  if (count >= 16) {
    std::memcpy(out, p, count);
  } else if (count >= 8) {
    const std::uint64_t head = load(p);
    const std::uint64_t tail = load(p + count - 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + count - 8, &tail, 8);
  } else if (count >= 4) {
    const auto head = static_cast<std::uint32_t>(load_half(p));
    const auto tail = static_cast<std::uint32_t>(load_half(p + count - 4));
    std::memcpy(out, &head, 4);
    std::memcpy(out + count - 4, &tail, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) out[i] = p[i];
  }
}

}  // namespace scan

// The length of the run at `p` (before `end`) of bytes that a JSON string holds as they
// are: no quote, no backslash, no control character. Sets `non_ascii` when the run holds
// a byte of 0x80 or above. Looks at eight bytes at a time.
[[gnu::always_inline]] inline std::size_t plain_run_by_words(const char* p, const char* end, bool& non_ascii) {
  const char* start = p;
  std::uint64_t seen = 0;
  const auto done = [&] {
    if ((seen & scan::highs) != 0) non_ascii = true;
    return static_cast<std::size_t>(p - start);
  };
  while (end - p >= 8) {
    const std::uint64_t word = scan::load(p);
    const int plain = scan::plain_bytes(scan::stops(word));
    seen |= scan::first_bytes(word, plain);
    p += plain;
    if (plain < 8) return done();
  }
  if (end - start >= 8) {
    // The last bytes: the word ending at `end`, whose bytes before `p` are known plain.
    const std::uint64_t word = scan::load(end - 8);
    const int plain = scan::plain_bytes(scan::stops(word));
    seen |= scan::first_bytes(word, plain);
    p = end - 8 + plain;
    return done();
  }
  if (end - p >= 4) {
    // Four to seven bytes: the four at `p`, then the four ending at `end`.
    const std::uint64_t word = scan::load_half(p);
    const int plain = scan::plain_bytes(scan::stops(word));
    seen |= scan::first_bytes(word, plain);
    if (plain < 4) {
      p += plain;
      return done();
    }
    const std::uint64_t last = scan::load_half(end - 4);
    const int last_plain = scan::plain_bytes(scan::stops(last));
    seen |= scan::first_bytes(last, last_plain);
    p = end - 4 + last_plain;
    return done();
  }
  for (; p < end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || byte == '"' || byte == '\\') break;
    seen |= byte;
  }
  return done();
}

#if defined(__SSE2__)
namespace scan {

// One bit per byte of `bytes` that ends a plain run (see stops).
[[gnu::always_inline]] inline unsigned block_stops(__m128i bytes) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1f);
  // A byte is at most 0x1f when raising it to 0x1f leaves 0x1f.
  const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, last_control), last_control);
  const __m128i escaped = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(escaped, control)));
}

// The string at `p` (past its opening quote) when it is ASCII without escapes, shorter than
// sixteen bytes and sixteen bytes of the text follow `p`: its length, else -1. Most keys and
// values are such strings, which one block tells apart.
[[gnu::always_inline]] inline int short_plain_string(const char* p, const char* end) {
  if (end - p < 16) return -1;
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const unsigned stops = block_stops(bytes);
  const auto highs = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  // The lowest stop, which must be the closing quote, and no high byte below it.
  const unsigned below = (stops & (0 - stops)) - 1;
  if (stops == 0 || p[std::countr_zero(stops)] != '"' || (highs & below) != 0) return -1;
  return std::countr_zero(stops);
}

}  // namespace scan
#endif

// The same run (see plain_run_by_words), sixteen bytes at a time where the processor can.
[[gnu::always_inline]] inline std::size_t plain_run(const char* p, const char* end, bool& non_ascii) {
#if defined(__SSE2__)
  const char* start = p;
  // The whole blocks passed, put together: their high bits are looked at once, at the end of the run.
  __m128i passed = _mm_setzero_si128();
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned stops = scan::block_stops(bytes);
    if (stops != 0) {
      const int plain = std::countr_zero(stops);
      const auto highs = static_cast<unsigned>(_mm_movemask_epi8(bytes)) & ((1u << plain) - 1);
      if ((highs | static_cast<unsigned>(_mm_movemask_epi8(passed))) != 0) non_ascii = true;
      return static_cast<std::size_t>(p + plain - start);
    }
    passed = _mm_or_si128(passed, bytes);
    p += 16;
  }
  if (_mm_movemask_epi8(passed) != 0) non_ascii = true;
  return static_cast<std::size_t>(p - start) + plain_run_by_words(p, end, non_ascii);
#else
  return plain_run_by_words(p, end, non_ascii);
#endif
}

}  // namespace tessel::json
