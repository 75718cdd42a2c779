#pragma once

// Helpers for JSON case tables: the outcome of a read as one text.

#include <string>
#include <string_view>

#include "tessel/json/json.hpp"

namespace tessel::testing {

// The short form of the read failure, or "ok".
template <class T>
std::string read_failure(std::string_view text) {
  try {
    json::read<T>(text);
  } catch (const json::ReadError& error) {
    return error.message();
  }
  return "ok";
}

// The same for a read from a buffered copy of `text`.
template <class T>
std::string buffered_read_failure(std::string_view text) {
  const auto content = json::read<json::Content>(text);
  try {
    json::read<T>(content);
  } catch (const json::ReadError& error) {
    return error.message();
  }
  return "ok";
}

// The text written back after reading `text`, or the short form of the read failure.
template <class T>
std::string round_trip(std::string_view text) {
  try {
    return json::write(json::read<T>(text));
  } catch (const json::ReadError& error) {
    return error.message();
  }
}

}  // namespace tessel::testing
