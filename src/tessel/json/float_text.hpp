#pragma once

#include <string>

namespace tessel::json {

// Appends the shortest text that reads back as `value`, laid out as the writer writes
// floats: "1.0", "0.1", "123.456", "1e-7", "1e20", "1.5e300", "-0.0". Finite values only.
void append_float(std::string& out, double value);

// Appends the same digits in plain decimal notation, never with an exponent, and with ".0"
// when there is no fraction: "1.0", "0.0000001", "100000000000000000000.0".
void append_plain_float(std::string& out, double value);

}  // namespace tessel::json
