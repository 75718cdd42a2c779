#include "tessel/util/debug_quote.hpp"

#include "tessel/util/utf8.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessel::util {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Combining marks (grapheme extenders) and format or separator characters that are
// written escaped. A fixed, conservative classification.
constexpr Range escaped_ranges[] = {
    {0x0000, 0x001f}, {0x007f, 0x009f}, {0x00ad, 0x00ad}, {0x0300, 0x036f},   {0x0483, 0x0489},    {0x0591, 0x05bd},
    {0x0610, 0x061a}, {0x061c, 0x061c}, {0x064b, 0x065f}, {0x0670, 0x0670},   {0x06d6, 0x06dc},    {0x06df, 0x06e4},
    {0x0900, 0x0903}, {0x093a, 0x094f}, {0x1ab0, 0x1aff}, {0x1dc0, 0x1dff},   {0x180e, 0x180e},    {0x2000, 0x200f},
    {0x2028, 0x202f}, {0x205f, 0x206f}, {0x20d0, 0x20ff}, {0x3000, 0x3000},   {0xd800, 0xdfff},    {0xfe00, 0xfe0f},
    {0xfe20, 0xfe2f}, {0xfeff, 0xfeff}, {0xfff0, 0xfffb}, {0xe0000, 0xe0fff}, {0xf0000, 0x10ffff},
};

constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max() / 2;

bool escaped(char32_t c) {
  for (const Range& range : escaped_ranges) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

// Decodes one UTF-8 character at `i`, advancing it; invalid input gives U+FFFD.
char32_t next_char(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return 0xfffd;
  }
  char32_t c = length == 1 ? lead : lead & (0x7f >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    c = (c << 6) | (byte(i + k) & 0x3f);
  }
  i += length;
  return c;
}

// Appends the escaped form of the character that starts at `i` in `text`, advancing `i` past it.
void append_escaped_char(std::string& out, std::string_view text, std::size_t& i, char quote) {
  const std::size_t start = i;
  const char32_t c = next_char(text, i);
  if (c == static_cast<char32_t>(quote)) {
    out.push_back('\\');
    out.push_back(quote);
    return;
  }
  switch (c) {
    case '\\':
      out += "\\\\";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\0':
      out += "\\0";
      return;
    default:
      break;
  }
  if (c == 0xfffd && text.substr(start, i - start) != "\xef\xbf\xbd") {
    out += "\\u{fffd}";
  } else if (escaped(c)) {
    fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(c));
  } else {
    out.append(text.substr(start, i - start));
  }
}

// Printable ASCII other than the backslash and the quote stands as it is.
bool plain(char c, char quote) { return c >= 0x20 && c < 0x7f && c != '\\' && c != quote; }

#if defined(__SSE2__)
// A bit for each of the 16 bytes of `block` that is not plain.
unsigned not_plain_bits(__m128i block, char quote) {
  // Signed: the bytes from 0x80 up are below 0x20 too.
  const __m128i control = _mm_cmplt_epi8(block, _mm_set1_epi8(0x20));
  const __m128i other = _mm_or_si128(
      _mm_cmpeq_epi8(block, _mm_set1_epi8(0x7f)),
      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(block, _mm_set1_epi8(quote))));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, other)));
}
#endif

// The length of the run of plain bytes that `text` starts with. With SSE2, 16 bytes a step and a last block that
// overlaps the one before; a text of 8 to 15 bytes as its first 8 and its last 8 in one block.
std::size_t plain_run(std::string_view text, char quote) {
  const char* p = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto run_from = [](std::size_t at, unsigned bits) {
    return at + static_cast<std::size_t>(std::countr_zero(bits));
  };
  if (size >= 16) {
    for (; i + 16 <= size; i += 16) {
      const unsigned bits = not_plain_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), quote);
      if (bits != 0) return run_from(i, bits);
    }
    if (i == size) return size;
    // The bytes of the last block before `i` are known to be plain.
    const std::size_t last = size - 16;
    const unsigned bits =
        not_plain_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + last)), quote) >> (i - last);
    return bits != 0 ? run_from(i, bits) : size;
  }
  if (size >= 8) {
    const __m128i halves = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + size - 8)));
    const unsigned bits = not_plain_bits(halves, quote);
    if ((bits & 0xff) != 0) return run_from(0, bits & 0xff);
    return bits != 0 ? run_from(size - 8, bits >> 8) : size;
  }
#endif
  while (i < size && plain(p[i], quote)) ++i;
  return i;
}

// Writes `text` between two `quote` characters, the quote character itself with a backslash, as far as whole
// characters escape within `limit` bytes; returns the bytes of `text` left out.
std::size_t append_quoted(std::string& out, std::string_view text, char quote, std::size_t limit) {
  out.push_back(quote);
  const std::size_t end = out.size() + limit;
  std::size_t i = 0;
  while (i < text.size() && out.size() < end) {
    // Runs of printable ASCII stand as they are: copy them in one step.
    const std::size_t run_end = std::min(text.size(), i + (end - out.size()));
    const std::size_t run = i + plain_run(text.substr(i, run_end - i), quote);
    if (run > i) {
      out.append(text.substr(i, run - i));
      i = run;
      continue;
    }
    const std::size_t before = out.size();
    const std::size_t start = i;
    append_escaped_char(out, text, i, quote);
    if (out.size() > end) {
      // The character's escape does not fit: it is left out, with all after it.
      out.resize(before);
      i = start;
      break;
    }
  }
  out.push_back(quote);
  return text.size() - i;
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) { append_quoted(out, text, '"', unlimited); }

std::size_t append_debug_quoted_head(std::string& out, std::string_view text, std::size_t limit) {
  return append_quoted(out, text, '"', limit);
}

std::size_t debug_plain_head(std::string_view text) { return plain_run(text, '"'); }

std::size_t debug_quoted_size(std::string_view text) {
  std::size_t size = 2;  // the quotes
  std::string escape;
  for (std::size_t i = 0;;) {
    const std::size_t run = plain_run(text.substr(i), '"');
    size += run;
    i += run;
    if (i == text.size()) return size;
    escape.clear();
    append_escaped_char(escape, text, i, '"');
    size += escape.size();
  }
}

std::string debug_quoted_char(char32_t c) {
  std::string utf8;
  append_utf8(utf8, c > 0x10ffff ? char32_t{0xfffd} : c);
  std::string out;
  append_quoted(out, utf8, '\'', unlimited);
  return out;
}

std::string debug_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_debug_quoted(out, text);
  return out;
}

}  // namespace tessel::util
