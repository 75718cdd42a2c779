#include "tessel/util/bounded_text.hpp"

#include <fmt/format.h>

#include "tessel/util/debug_quote.hpp"

namespace tessel::util {

CutText cut_text(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return {text, 0};
  std::size_t end = limit;
  // Back up over continuation bytes to the start of the character the limit falls into.
  for (std::size_t back = 0; back < 4 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80; ++back) {
    --end;
  }
  return {text.substr(0, end), text.size() - end};
}

std::string more_marker(const CutText& cut) {
  if (cut.more == 0) return {};
  return fmt::format("... ({} bytes more)", cut.more);
}

std::string bounded(std::string_view text) {
  const CutText cut = cut_text(text);
  std::string out(cut.head);
  out += more_marker(cut);
  return out;
}

std::string bounded_debug_quoted(std::string_view text) {
  const CutText cut = cut_text(text);
  return debug_quoted(cut.head) + more_marker(cut);
}

}  // namespace tessel::util
