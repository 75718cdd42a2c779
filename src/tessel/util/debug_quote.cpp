#include "tessel/util/debug_quote.hpp"

#include "tessel/util/utf8.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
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
// written escaped. A fixed, conservative classification, in ascending order.
constexpr Range escaped_ranges[] = {
    {0x0000, 0x001f}, {0x007f, 0x009f}, {0x00ad, 0x00ad}, {0x0300, 0x036f},   {0x0483, 0x0489},    {0x0591, 0x05bd},
    {0x0610, 0x061a}, {0x061c, 0x061c}, {0x064b, 0x065f}, {0x0670, 0x0670},   {0x06d6, 0x06dc},    {0x06df, 0x06e4},
    {0x0900, 0x0903}, {0x093a, 0x094f}, {0x180e, 0x180e}, {0x1ab0, 0x1aff},   {0x1dc0, 0x1dff},    {0x2000, 0x200f},
    {0x2028, 0x202f}, {0x205f, 0x206f}, {0x20d0, 0x20ff}, {0x3000, 0x3000},   {0xd800, 0xdfff},    {0xfe00, 0xfe0f},
    {0xfe20, 0xfe2f}, {0xfeff, 0xfeff}, {0xfff0, 0xfffb}, {0xe0000, 0xe0fff}, {0xf0000, 0x10ffff},
};

constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max() / 2;

constexpr bool escaped(char32_t c) {
  // The range that starts last at or before `c`, found by halving.
  const Range* after = std::upper_bound(std::begin(escaped_ranges), std::end(escaped_ranges), c,
                                        [](char32_t value, const Range& range) { return value < range.first; });
  return after != std::begin(escaped_ranges) && c <= after[-1].last;
}

constexpr std::size_t hex_digits(char32_t c) {
  std::size_t digits = 1;
  while (c >>= 4) ++digits;
  return digits;
}

// The size of \u{hex} for `c`, lower-case hex without leading zeros.
constexpr std::size_t unicode_escape_size(char32_t c) { return 4 + hex_digits(c); }

// Writes \u{hex} for `c` at `at`.
constexpr void write_unicode_escape(char* at, char32_t c) {
  const std::size_t digits = hex_digits(c);
  at[0] = '\\';
  at[1] = 'u';
  at[2] = '{';
  for (std::size_t k = digits; k-- > 0; c >>= 4) at[3 + k] = "0123456789abcdef"[c & 0xf];
  at[3 + digits] = '}';
}

// What stands for an ASCII byte between double quotes: the byte itself, a backslash escape or \u{hex}. Eight bytes,
// so that a byte's form is found with a shift.
struct alignas(8) AsciiForm {
  std::array<char, 6> text;
  std::uint8_t size;
  constexpr std::string_view view() const { return {text.data(), size}; }
};

constexpr std::array<AsciiForm, 128> ascii_forms = [] {
  std::array<AsciiForm, 128> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    AsciiForm& form = table[byte];
    const auto c = static_cast<char>(byte);
    const auto backslash = [&form](char letter) {
      form.text = {'\\', letter};
      form.size = 2;
    };
    switch (c) {
      case '"':
      case '\\':
        backslash(c);
        break;
      case '\t':
        backslash('t');
        break;
      case '\n':
        backslash('n');
        break;
      case '\r':
        backslash('r');
        break;
      case '\0':
        backslash('0');
        break;
      default:
        if (escaped(c)) {
          write_unicode_escape(form.text.data(), c);
          form.size = static_cast<std::uint8_t>(unicode_escape_size(c));
        } else {
          form.text[0] = c;
          form.size = 1;
        }
    }
  }
  return table;
}();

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

// How a character is written between the quotes: as `text` (the character itself or a backslash escape), or, where
// that is empty, as \u{hex} of `code`.
struct CharForm {
  std::string_view text;
  char32_t code = 0;
  std::size_t size() const { return text.empty() ? unicode_escape_size(code) : text.size(); }
};

// The form of the character that starts at `i` in `text` between two `quote` characters (a double or a single
// quote), advancing `i` past it.
CharForm char_form(std::string_view text, std::size_t& i, char quote) {
  const std::size_t start = i;
  const auto lead = static_cast<unsigned char>(text[i]);
  const char32_t c = lead < 0x80 ? (++i, char32_t{lead}) : next_char(text, i);
  if (c < 0x80) {
    // An ASCII character, or an overlong form of one: that gets the same backslash or \u{hex} escape, and otherwise
    // stands as its bytes.
    const std::string_view bytes = text.substr(start, i - start);
    // Between single quotes the single quote gets the backslash and the double quote stands as it is.
    if (quote == '\'' && c == '\'') return {"\\'"};
    if (quote == '\'' && c == '"') return {bytes};
    const AsciiForm& form = ascii_forms[c];
    return {form.size == 1 ? bytes : form.view()};
  }
  // U+FFFD that stands for an invalid byte is written escaped; the character itself (three bytes) is not.
  if ((c == 0xfffd && i - start != 3) || escaped(c)) return {{}, c};
  return {text.substr(start, i - start)};
}

void append_form(std::string& out, const CharForm& form) {
  if (!form.text.empty()) {
    out.append(form.text);
    return;
  }
  std::array<char, 10> escape;  // \u{10ffff} at most
  write_unicode_escape(escape.data(), form.code);
  out.append(escape.data(), unicode_escape_size(form.code));
}

// Printable ASCII other than the backslash and the quote stands as it is.
bool plain(char c, char quote) { return c >= 0x20 && c < 0x7f && c != '\\' && c != quote; }

#if defined(__SSE2__)
__m128i load_block(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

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
      const unsigned bits = not_plain_bits(load_block(p + i), quote);
      if (bits != 0) return run_from(i, bits);
    }
    if (i == size) return size;
    // The bytes of the last block before `i` are known to be plain.
    const std::size_t last = size - 16;
    const unsigned bits = not_plain_bits(load_block(p + last), quote) >> (i - last);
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

// The size of the escaped form of the character at `i` between double quotes, advancing `i` past it: an ASCII
// byte's from the table, any other character's from its form.
std::size_t char_size(std::string_view text, std::size_t& i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    ++i;
    return ascii_forms[byte].size;
  }
  return char_form(text, i, '"').size();
}

// The size of the escaped form of `text` between double quotes, counted without writing it. Plain bytes count one
// each, in runs: first the plain head (most texts need no escape), then with SSE2 16 bytes a step. A block of plain
// bytes is 16, a block of ASCII 16 and what the forms of its other bytes add, and in a block with a byte above 0x7f
// the plain bytes before each other character count in one step (the last character may end in the next block).
// The bytes after the last block are runs again (plain_run); only the other characters are counted one at a time.
std::size_t escaped_size(std::string_view text) {
  const char* p = text.data();
  std::size_t i = plain_run(text, '"');
  if (i == text.size()) return i;
  std::size_t size = i;
#if defined(__SSE2__)
  while (i + 16 <= text.size()) {
    const __m128i block = load_block(p + i);
    const unsigned bits = not_plain_bits(block, '"');
    const std::size_t start = i;
    const std::size_t end = start + 16;
    if (bits == 0) {
      size += 16;
      i = end;
    } else if (_mm_movemask_epi8(block) == 0) {
      // ASCII: 16 bytes, and for each that is not plain what its form adds.
      size += 16;
      for (unsigned rest = bits; rest != 0; rest &= rest - 1) {
        const auto byte = static_cast<unsigned char>(p[start + static_cast<std::size_t>(std::countr_zero(rest))]);
        size += std::size_t{ascii_forms[byte].size} - 1;
      }
      i = end;
    } else {
      while (i < end) {
        const unsigned rest = bits >> (i - start);
        const std::size_t run = rest == 0 ? end - i : static_cast<std::size_t>(std::countr_zero(rest));
        size += run;
        i += run;
        if (i < end) size += char_size(text, i);
      }
    }
  }
#endif
  while (i < text.size()) {
    const std::size_t run = plain_run(text.substr(i), '"');
    size += run;
    i += run;
    if (i < text.size()) size += char_size(text, i);
  }
  return size;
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
    const std::size_t start = i;
    const CharForm form = char_form(text, i, quote);
    if (form.size() > end - out.size()) {
      // The character's escape does not fit: it is left out, with all after it.
      i = start;
      break;
    }
    append_form(out, form);
  }
  out.push_back(quote);
  return text.size() - i;
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) { append_quoted(out, text, '"', unlimited); }

std::size_t append_debug_quoted_head(std::string& out, std::string_view text, std::size_t limit) {
  return append_quoted(out, text, '"', limit);
}

std::size_t append_debug_quoted_prefix(std::string& out, std::string_view text, std::size_t count) {
  if (count == 0) return debug_quoted_size(text);
  const std::size_t start = out.size();
  const std::size_t left = append_quoted(out, text, '"', std::min(count - 1, unlimited));
  std::size_t length = out.size() - start;
  if (left > 0) {
    // The quoted form goes on past the head: the next character (which passes the `count` bytes) in place of the
    // closing quote, and the rest counted.
    out.pop_back();
    std::size_t i = text.size() - left;
    append_form(out, char_form(text, i, '"'));
    length = out.size() - start + escaped_size(text.substr(i)) + 1;
  }
  const std::size_t kept = std::min(count, out.size() - start);
  out.resize(start + kept);
  return length - kept;
}

std::size_t debug_plain_head(std::string_view text) { return plain_run(text, '"'); }

std::size_t debug_quoted_size(std::string_view text) { return 2 + escaped_size(text); }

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
