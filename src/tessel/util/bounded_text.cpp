/*
 * Cuts long texts for quoting and tells how many bytes were dropped. A cut limits either the raw
 * bytes or the escaped size; for the latter the quoted text is built only to learn how much of the
 * input fits, then discarded.
 */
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

CutText cut_escaped(std::string_view text, std::size_t limit) {
  std::string escaped;
  const std::size_t more = append_debug_quoted_head(escaped, text, limit);
  return {text.substr(0, text.size() - more), more};
}

std::string more_marker(const CutText& cut) {
  if (cut.more == 0) return {};
  return fmt::format("... ({} bytes more)", cut.more);
}

std::string bounded(std::string_view text) { return bounded(text, text.size()); }

std::string bounded(std::string_view head, std::size_t length) {
  CutText cut = cut_escaped(head);
  // So far this counts only what was cut from the head; the bytes beyond it are added. The length
  // must not be below the head's size, or the unsigned difference wraps.
  cut.more += length - head.size();
  std::string out(cut.head);
  out += more_marker(cut);
  return out;
}

std::string bounded_debug_quoted(std::string_view text) {
  std::string out;
  const std::size_t more = append_debug_quoted_head(out, text, quoted_text_limit);
  return out + more_marker({.head = {}, .more = more});
}

}  // namespace tessel::util
