#pragma once

#include <optional>
#include <string_view>

// A 32-bit float field of a definition reads a JSON number beyond its range (about 3.4e38) as
// an infinity, which the definition written back holds as null: a room compiled from it could
// never be verified, nor a payload written from it read back. The compilers refuse such a value.
namespace tessel::feature {

// Refuses an infinite `value` with CompileError "The value of `field` is beyond the 32-bit float
// range (-3.4028235e38 to 3.4028235e38)".
void check_float_range(std::string_view field, float value);
void check_float_range(std::string_view field, const std::optional<float>& value);

}  // namespace tessel::feature
