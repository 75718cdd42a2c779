#pragma once

#include <cstddef>
#include <string>

namespace tessel::json {

// The powers of ten that a double holds exactly, 1e0 to 1e22: an integer of at most 53 bits divided by one of them
// is the double nearest to that decimal.
inline constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Room enough for any text of write_float.
inline constexpr std::size_t max_float_text = 32;

// Writes the shortest text that reads back as `value`, laid out as the writer writes
// floats: "1.0", "0.1", "123.456", "1e-7", "1e20", "1.5e300", "-0.0". Finite values only.
// Returns the end of the text.
char* write_float(char* out, double value);

// The same for a 32-bit float: the shortest digits that read back as the same 32-bit value,
// in plain form below 1e13 and down to five zeros after the point: "1000000000000.0",
// "1e13", "0.000001", "1e-7".
char* write_float(char* out, float value);

// The same digits in plain decimal notation, never with an exponent, and with ".0" when
// there is no fraction: "1.0", "0.0000001", "100000000000000000000.0".
std::string plain_float_text(double value);

}  // namespace tessel::json
