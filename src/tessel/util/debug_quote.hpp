#pragma once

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

}  // namespace tessel::util
