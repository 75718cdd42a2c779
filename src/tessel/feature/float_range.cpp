/*
 * Stops an infinity of either sign in a float field with a CompileError that names the field; the
 * optional overload unwraps its value and hands it to the plain one.
 */
#include "tessel/feature/float_range.hpp"

#include <fmt/format.h>

#include <cmath>

#include "tessel/error.hpp"

namespace tessel::feature {

void check_float_range(std::string_view field, float value) {
  if (std::isinf(value)) {
    throw CompileError(
        fmt::format("The value of `{}` is beyond the 32-bit float range (-3.4028235e38 to 3.4028235e38)", field));
  }
}

void check_float_range(std::string_view field, const std::optional<float>& value) {
  // An absent value passes unchecked.
  if (value) check_float_range(field, *value);
}

}  // namespace tessel::feature
