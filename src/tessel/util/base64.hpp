#pragma once

#include <string>
#include <string_view>

namespace tessel::util {

// Standard Base64 (alphabet with "+" and "/"), padded with "=" to a multiple of four.
std::string base64_encode(std::string_view bytes);

// The bytes of a standard Base64 text. Trailing "=" padding may be given in full, in part
// or not at all. Throws tessel::Error with
// - "Invalid byte {value}, offset {offset}." for a byte outside the alphabet, and for a
//   misplaced "=": one in the first or second place of a group of four, or one followed
//   by anything but "=" (then the first "=" of the run is reported);
// - "Encoded text cannot have a 6-bit remainder." when a single symbol is left over;
// - "Invalid last symbol {value}, offset {offset}." when the last symbol carries bits
//   that no byte holds.
// Values and offsets are decimal, offsets counted from 0.
std::string base64_decode(std::string_view text);

}  // namespace tessel::util
