#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/json/json.hpp"

// Reads `text` as a T. What reads must write to a text that reads back to an equal value and
// writes to the same text again; returns the value, or nothing when the text does not read.
namespace tessel::fuzz {

template <class T>
std::optional<T> read_round_trip(std::string_view text) {
  T value;
  try {
    value = json::read<T>(text);
  } catch (const json::ReadError&) {
    return std::nullopt;
  }
  const std::string written = json::write(value);
  const T again = json::read<T>(written);
  if (!(again == value) || json::write(again) != written) std::abort();
  return value;
}

}  // namespace tessel::fuzz
