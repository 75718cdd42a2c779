#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/json/json.hpp"

// Reads `text` as a T with `read` and writes it with `write` (a family's own reader and writer of
// its documents, whose code the library has compiled already; json::read and json::write by
// default). What reads must write to a text that reads back to an equal value and writes to the
// same text again; returns the value, or nothing when the text does not read.
namespace tessel::fuzz {

template <class T, class Read, class Write>
std::optional<T> read_round_trip(std::string_view text, Read read, Write write) {
  T value;
  try {
    value = read(text);
  } catch (const json::ReadError&) {
    return std::nullopt;
  }
  const std::string written = write(value);
  const T again = read(written);
  if (!(again == value) || write(again) != written) std::abort();
  return value;
}

template <class T>
std::optional<T> read_round_trip(std::string_view text) {
  return read_round_trip<T>(
      text, [](std::string_view json) { return json::read<T>(json); },
      [](const T& value) { return json::write(value); });
}

}  // namespace tessel::fuzz
