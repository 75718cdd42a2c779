#include "tessel/json/float_text.hpp"

#include <charconv>
#include <cmath>

namespace tessel::json {
namespace {

// value = 0.DIGITS x 10^point, DIGITS without leading or trailing zeros.
struct Decimal {
  char digits[24];
  int length = 0;
  int point = 0;
};

template <class Float>
Decimal shortest_decimal(Float magnitude) {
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
