#include "tessel/util/debug_quote.hpp"

#include "tessel/util/utf8.hpp"

#include <fmt/format.h>
#include <cstdint>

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

// Writes `text` between two `quote` characters; the quote character itself gets a backslash.
void append_quoted(std::string& out, std::string_view text, char quote) {
  out.push_back(quote);
  const auto plain = [quote](char c) { return c >= 0x20 && c < 0x7f && c != '\\' && c != quote; };
  for (std::size_t i = 0; i < text.size();) {
    // Runs of printable ASCII stand as they are: copy them in one step.
    std::size_t run = i;
    while (run < text.size() && plain(text[run])) ++run;
    if (run > i) {
      out.append(text.substr(i, run - i));
      i = run;
      continue;
    }
    const std::size_t start = i;
    const char32_t c = next_char(text, i);
    if (c == static_cast<char32_t>(quote)) {
      out.push_back('\\');
      out.push_back(quote);
      continue;
    }
    switch (c) {
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\0':
        out += "\\0";
        continue;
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
  out.push_back(quote);
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) { append_quoted(out, text, '"'); }

std::string debug_quoted_char(char32_t c) {
  std::string utf8;
  append_utf8(utf8, c > 0x10ffff ? char32_t{0xfffd} : c);
  std::string out;
  append_quoted(out, utf8, '\'');
  return out;
}

std::string debug_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_debug_quoted(out, text);
  return out;
}

}  // namespace tessel::util
