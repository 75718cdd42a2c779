#pragma once

#include <cstdint>
#include <string_view>

#include "tessel/json/failure.hpp"

namespace tessel::json {

// A JSON number as the reader classifies it (see Content).
struct Number {
  enum class Kind { unsigned_integer, signed_integer, floating };
  Kind kind = Kind::unsigned_integer;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0;
};

Unexpected unexpected(const Number& number);

// The integer checks of a field of the named width ("u32", "i64", "usize"): a float is an
// invalid type, an integer outside [min, max] an invalid value. Throw unplaced failures.
std::uint64_t unsigned_from(const Number& number, std::string_view name, std::uint64_t max, Wording wording);
std::int64_t signed_from(const Number& number, std::string_view name, std::int64_t min, std::int64_t max,
                         Wording wording);
double float_from(const Number& number);

}  // namespace tessel::json
