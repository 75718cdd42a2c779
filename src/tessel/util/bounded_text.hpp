#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Values and debug texts that an error quotes are cut so that their escaped form (debug_quote.hpp)
// stays within a MiB, so that a small bad input cannot make a huge error: the head is followed by
// "... (N bytes more)", N counting the bytes of the value left out.
namespace tessel::util {

inline constexpr std::size_t quoted_text_limit = std::size_t{1} << 20;
// The first bytes of a text that decide where its cut falls: the limit and one UTF-8 character more.
inline constexpr std::size_t quoted_text_reach = quoted_text_limit + 4;

struct CutText {
  std::string_view head;  // at most `quoted_text_limit` bytes, not ending inside a UTF-8 character
  std::size_t more = 0;   // the bytes left out
};

// The head of a text that is quoted as it is: its first `limit` bytes.
CutText cut_text(std::string_view text, std::size_t limit = quoted_text_limit);

// The head of a value whose escaped form takes at most `limit` bytes.
CutText cut_escaped(std::string_view text, std::size_t limit = quoted_text_limit);

// "... (N bytes more)" when bytes were left out, else empty.
std::string more_marker(const CutText& cut);

// The head of `text` (cut_escaped) and its marker.
std::string bounded(std::string_view text);

// The same of a text of `length` bytes of which only the first are given in `head`: all of them, or at least
// `quoted_text_reach` (a text too long to be written whole for its error).
std::string bounded(std::string_view head, std::size_t length);

// The head of `text` (cut_escaped) as a debug string (`debug_quoted`), then its marker.
std::string bounded_debug_quoted(std::string_view text);

}  // namespace tessel::util
