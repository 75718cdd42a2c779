/*
 * Narrows a classified JSON number to what a field asks for. The kind decides which member of
 * Number is read, and both integer checks pass a refused number through unexpected so that the
 * failure text quotes it.
 */
#include "tessel/json/number.hpp"

namespace tessel::json {

Unexpected unexpected(const Number& number) {
  switch (number.kind) {
    case Number::Kind::unsigned_integer:
      return {.kind = Unexpected::Kind::unsigned_integer, .unsigned_value = number.unsigned_value};
    case Number::Kind::signed_integer:
      return {.kind = Unexpected::Kind::signed_integer, .signed_value = number.signed_value};
    case Number::Kind::floating:
      break;
  }
  return {.kind = Unexpected::Kind::floating, .float_value = number.float_value};
}

std::uint64_t unsigned_from(const Number& number, std::string_view name, std::uint64_t max, Wording wording) {
  switch (number.kind) {
    case Number::Kind::unsigned_integer:
      if (number.unsigned_value <= max) return number.unsigned_value;
      throw invalid_value(unexpected(number), wording, name);
    case Number::Kind::signed_integer:
      // Refused by kind alone, without looking at the value.
      throw invalid_value(unexpected(number), wording, name);
    case Number::Kind::floating:
      break;
  }
  // A float is refused even when it is whole: in text, 1.0 for u32 gives "invalid type: floating
  // point `1.0`, expected u32".
  throw invalid_type(unexpected(number), wording, name);
}

std::int64_t signed_from(const Number& number, std::string_view name, std::int64_t min, std::int64_t max,
                         Wording wording) {
  switch (number.kind) {
    case Number::Kind::unsigned_integer:
      // Compared as unsigned because the value may lie above the int64 range. This needs a max
      // that is not negative, since the cast would turn -1 into the largest limit.
      if (number.unsigned_value <= static_cast<std::uint64_t>(max))
        return static_cast<std::int64_t>(number.unsigned_value);
      throw invalid_value(unexpected(number), wording, name);
    case Number::Kind::signed_integer:
      if (number.signed_value >= min && number.signed_value <= max) return number.signed_value;
      throw invalid_value(unexpected(number), wording, name);
    case Number::Kind::floating:
      break;
  }
  throw invalid_type(unexpected(number), wording, name);
}

double float_from(const Number& number) {
  switch (number.kind) {
    case Number::Kind::unsigned_integer:
      // Above 2^53 the conversion can round: 9007199254740993 becomes 9007199254740992.
      return static_cast<double>(number.unsigned_value);
    case Number::Kind::signed_integer:
      return static_cast<double>(number.signed_value);
    case Number::Kind::floating:
      break;
  }
  return number.float_value;
}

}  // namespace tessel::json
