#include "tessel/json/float_text.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace tessel::json {
namespace {

// value = 0.DIGITS x 10^point, DIGITS without leading or trailing zeros.
struct Decimal {
  char digits[24];
  int length = 0;
  int point = 0;
};

// The digits of a double that a decimal of at most fifteen significant digits reads back as. Fifteen digits
// survive the trip through a double, so no two such decimals read as one double: the one there is, rounded from the
// double to fifteen digits as m / 10^k, is the shortest text (its trailing zeros dropped), which one exact division
// (m below 2^53, 10^k a double holds exactly) tells. False for the doubles whose shortest text takes more digits
// and for those below 1e-8 or from 1e15 on.
bool fifteen_digit_decimal(double magnitude, Decimal& decimal) {
  constexpr std::uint64_t limit = 1'000'000'000'000'000;  // m has at most fifteen digits
  if (!(magnitude >= 1e-8 && magnitude < static_cast<double>(limit))) return false;
  // The magnitude is f 2^e with f in [0.5, 1), so its decimal exponent is that of 2^(e-1) or one more: k digits after
  // the point leave fifteen digits, or sixteen, and then one fewer is taken (78913 / 2^18 is about log10(2)).
  const int binary_exponent = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1022;
  int k = std::clamp(14 - (((binary_exponent - 1) * 78913) >> 18), 0, 22);
  // The scaled magnitude is within a quarter of the m sought, so adding a half and cutting finds it.
  const auto nearest = [magnitude](int k) { return static_cast<std::uint64_t>(magnitude * powers_of_ten[k] + 0.5); };
  std::uint64_t m = nearest(k);
  if (m >= limit && k > 0) m = nearest(--k);
  if (m >= limit || m == 0 || static_cast<double>(m) / powers_of_ten[k] != magnitude) return false;
  // The trailing zeros (at most fourteen) dropped before the digits are written, in steps of eight, four, two and one.
  for (const int step : {8, 4, 2, 1}) {
    const auto power = static_cast<std::uint64_t>(powers_of_ten[step]);
    if (m % power == 0) {
      m /= power;
      k -= step;
    }
  }
  decimal.length =
      static_cast<int>(std::to_chars(decimal.digits, decimal.digits + sizeof decimal.digits, m).ptr - decimal.digits);
  decimal.point = decimal.length - k;
  return true;
}

template <class Float>
Decimal shortest_decimal(Float magnitude) {
  if constexpr (std::is_same_v<Float, double>) {
    if (Decimal decimal; fifteen_digit_decimal(magnitude, decimal)) return decimal;
  }
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  Decimal decimal;
  const char* p = text;
  for (; p < result.ptr && *p != 'e'; ++p) {
    if (*p != '.') decimal.digits[decimal.length++] = *p;
  }
  while (decimal.length > 1 && decimal.digits[decimal.length - 1] == '0') --decimal.length;
  // The exponent: "e+20", "e-07".
  const bool negative = p[1] == '-';
  int exponent = 0;
  std::from_chars(p + 2, result.ptr, exponent);
  decimal.point = (negative ? -exponent : exponent) + 1;
  return decimal;
}

char* zeros(char* out, int count) {
  for (; count > 0; --count) *out++ = '0';
  return out;
}

char* copy(char* out, const char* text, int count) {
  for (int i = 0; i < count; ++i) *out++ = text[i];
  return out;
}

// Plain digits while the decimal point stands at most `max_point` digits after the first
// digit and no more than `max_zeros` zeros before it; the exponent form beyond.
template <class Float>
char* write_shortest(char* out, Float value, int max_point, int max_zeros) {
  if (std::signbit(value)) *out++ = '-';
  if (value == 0) return copy(out, "0.0", 3);
  const Decimal d = shortest_decimal(std::fabs(value));
  const int length = d.length;
  const int point = d.point;
  if (point >= length && point <= max_point) {
    out = zeros(copy(out, d.digits, length), point - length);
    return copy(out, ".0", 2);
  }
  if (point > 0 && point <= max_point) {
    out = copy(out, d.digits, point);
    *out++ = '.';
    return copy(out, d.digits + point, length - point);
  }
  if (point >= -max_zeros && point <= 0) {
    out = zeros(copy(out, "0.", 2), -point);
    return copy(out, d.digits, length);
  }
  *out++ = d.digits[0];
  if (length > 1) {
    *out++ = '.';
    out = copy(out, d.digits + 1, length - 1);
  }
  *out++ = 'e';
  return std::to_chars(out, out + 8, point - 1).ptr;
}

}  // namespace

char* write_float(char* out, double value) { return write_shortest(out, value, 16, 4); }

char* write_float(char* out, float value) { return write_shortest(out, value, 13, 5); }

std::string plain_float_text(double value) {
  std::string out;
  if (std::signbit(value)) out.push_back('-');
  if (value == 0) return out + "0.0";
  const Decimal d = shortest_decimal(std::fabs(value));
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.point), '0');
    out.append(d.digits, d.length);
  } else if (d.point >= d.length) {
    out.append(d.digits, d.length);
    out.append(static_cast<std::size_t>(d.point - d.length), '0');
    out += ".0";
  } else {
    out.append(d.digits, d.point);
    out.push_back('.');
    out.append(d.digits + d.point, d.length - d.point);
  }
  return out;
}

}  // namespace tessel::json
