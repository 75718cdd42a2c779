#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::util {

// Writes `text` (UTF-8) as a double-quoted debug string: a double quote and a backslash
// get a backslash; tab, line feed, carriage return and NUL become \t, \n, \r and \0;
// characters that are not printable, and combining marks, become \u{hex} (lower-case,
// no leading zeros); everything else, the single quote included, stands as it is.
// Bytes that are not valid UTF-8 are written as \u{fffd}.
std::string debug_quoted(std::string_view text);

// Appends the same quoted form to `out`.
void append_debug_quoted(std::string& out, std::string_view text);

// Appends the quoted form of the head of `text` whose escaped characters take at most `limit` bytes between the
// quotes (whole characters only); returns the bytes of `text` left out.
std::size_t append_debug_quoted_head(std::string& out, std::string_view text, std::size_t limit);

// Appends the first `count` bytes of the quoted form (they may end inside an escape); returns the bytes of it left
// out, counted without writing them.
std::size_t append_debug_quoted_prefix(std::string& out, std::string_view text, std::size_t count);

// The length of the head of `text` that the quoted form keeps as it is: printable ASCII other than the double quote
// and the backslash.
std::size_t debug_plain_head(std::string_view text);

// The size of the same quoted form, counted without writing it.
std::size_t debug_quoted_size(std::string_view text);

// Writes the character `c` as a single-quoted character literal with the same escapes,
// except that the single quote gets a backslash and the double quote stands as it is
// ('z', '\'', '"', '\n', '\u{80}').
std::string debug_quoted_char(char32_t c);

}  // namespace tessel::util
