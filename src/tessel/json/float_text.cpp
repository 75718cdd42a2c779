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

Decimal shortest_decimal(double magnitude) {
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

void append_zeros(std::string& out, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

}  // namespace

void append_float(std::string& out, double value) {
  if (std::signbit(value)) out.push_back('-');
  if (value == 0) {
    out += "0.0";
    return;
  }
  const Decimal d = shortest_decimal(std::fabs(value));
  const int length = d.length;
  const int point = d.point;
  if (point >= length && point <= 16) {
    out.append(d.digits, length);
    append_zeros(out, point - length);
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out.append(d.digits, point);
    out.push_back('.');
    out.append(d.digits + point, length - point);
  } else if (point > -5 && point <= 0) {
    out += "0.";
    append_zeros(out, -point);
    out.append(d.digits, length);
  } else {
    out.push_back(d.digits[0]);
    if (length > 1) {
      out.push_back('.');
      out.append(d.digits + 1, length - 1);
    }
    out.push_back('e');
    char exponent[8];
    const auto result = std::to_chars(exponent, exponent + sizeof exponent, point - 1);
    out.append(exponent, result.ptr);
  }
}

void append_plain_float(std::string& out, double value) {
  if (std::signbit(value)) out.push_back('-');
  if (value == 0) {
    out += "0.0";
    return;
  }
  const Decimal d = shortest_decimal(std::fabs(value));
  if (d.point <= 0) {
    out += "0.";
    append_zeros(out, -d.point);
    out.append(d.digits, d.length);
  } else if (d.point >= d.length) {
    out.append(d.digits, d.length);
    append_zeros(out, d.point - d.length);
    out += ".0";
  } else {
    out.append(d.digits, d.point);
    out.push_back('.');
    out.append(d.digits + d.point, d.length - d.point);
  }
}

}  // namespace tessel::json
