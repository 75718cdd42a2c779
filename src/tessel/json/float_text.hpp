#pragma once

#include <string>

namespace tessel::json {

// Appends the shortest text that reads back as `value`, laid out as the writer writes
// floats: "1.0", "0.1", "123.456", "1e-7", "1e20", "1.5e300", "-0.0". Finite values only.
void append_float(std::string& out, double value);

// The same for a 32-bit float: the shortest digits that read back as the same 32-bit value,
// in plain form below 1e13 and down to five zeros after the point: "1000000000000.0",
// "1e13", "0.000001", "1e-7".
void append_float(std::string& out, float value);

// Appends the same digits in plain decimal notation, never with an exponent, and with ".0"
// when there is no fraction: "1.0", "0.0000001", "100000000000000000000.0".
void append_plain_float(std::string& out, double value);

}  // namespace tessel::json
