#pragma once

#include <string>
#include <string_view>

namespace tessel::util {

// Two lower-case hexadecimal digits per byte, high digit first.
std::string hex_encode(std::string_view bytes);

// The bytes of `text`, two digits per byte, either case. Throws tessel::Error with
// "Odd number of digits" for a text of odd length (before any character is looked at),
// else "Invalid character 'z' at position 2" for the first byte that is no digit, the
// byte shown as a character literal and counted from 0.
std::string hex_decode(std::string_view text);

}  // namespace tessel::util
