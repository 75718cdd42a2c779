#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessel::util {

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing
// above U+10FFFF and no truncated sequence.
bool valid_utf8(std::string_view bytes);

// True when no byte of `bytes` is above 0x7f, which makes them valid UTF-8: the whole text is read in blocks (16
// bytes with SSE2, else 8), with a last block that overlaps the one before, and no branch per byte.
[[gnu::always_inline]] inline bool ascii(std::string_view bytes) {
  const char* p = bytes.data();
  const std::size_t size = bytes.size();
#if defined(__SSE2__)
  if (size >= 16) {
    const auto block = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i any = block(p + size - 16);
    for (std::size_t i = 0; i + 16 < size; i += 16) any = _mm_or_si128(any, block(p + i));
    return _mm_movemask_epi8(any) == 0;
  }
#endif
  const auto word = [](const char* at, auto width) {
    decltype(width) value;
    std::memcpy(&value, at, sizeof value);
    return static_cast<std::uint64_t>(value);
  };
  std::uint64_t any = 0;
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) any |= word(p + i, std::uint64_t{});
    any |= word(p + size - 8, std::uint64_t{});
  } else if (size >= 4) {
    any = word(p, std::uint32_t{}) | word(p + size - 4, std::uint32_t{});
  } else {
    for (std::size_t i = 0; i < size; ++i) any |= static_cast<std::uint8_t>(p[i]);
  }
  return (any & 0x8080808080808080ULL) == 0;
}

// Appends the UTF-8 form of the code point `c` (at most U+10FFFF) to `out`.
inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

}  // namespace tessel::util
