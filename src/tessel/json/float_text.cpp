#include "tessel/json/float_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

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
  const int exponent = std::atoi(p + 1);  // "e+20", "e-07"
  decimal.point = exponent + 1;
  return decimal;
}

void append_zeros(std::string& out, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

// Plain digits while the decimal point stands at most `max_point` digits after the first
// digit and no more than `max_zeros` zeros before it; the exponent form beyond.
template <class Float>
void append_shortest(std::string& out, Float value, int max_point, int max_zeros) {
  if (std::signbit(value)) out.push_back('-');
  if (value == 0) {
    out += "0.0";
    return;
  }
  const Decimal d = shortest_decimal(std::fabs(value));
  const int length = d.length;
  const int point = d.point;
  if (point >= length && point <= max_point) {
    out.append(d.digits, length);
    append_zeros(out, point - length);
    out += ".0";
  } else if (point > 0 && point <= max_point) {
    out.append(d.digits, point);
    out.push_back('.');
    out.append(d.digits + point, length - point);
  } else if (point >= -max_zeros && point <= 0) {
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

}  // namespace

void append_float(std::string& out, double value) { append_shortest(out, value, 16, 4); }

void append_float(std::string& out, float value) { append_shortest(out, value, 13, 5); }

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
