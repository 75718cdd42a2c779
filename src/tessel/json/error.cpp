/*
 * Builds the two texts of a failed JSON read from one reason and position.
 */
#include "tessel/json/error.hpp"

#include <fmt/format.h>

#include "tessel/util/debug_quote.hpp"

namespace tessel::json {

std::string short_form(std::string_view reason, std::size_t line, std::size_t column) {
  if (line == 0) return std::string(reason);
  return fmt::format("{} at line {} column {}", reason, line, column);
}

// The base is initialised before the members, so short_form reads the reason before it is moved
// from.
ReadError::ReadError(std::string reason, std::size_t line, std::size_t column)
    : Error(short_form(reason, line, column)), reason_(std::move(reason)), line_(line), column_(column) {}

std::string ReadError::long_form() const {
  return fmt::format("Error({}, line: {}, column: {})", util::debug_quoted(reason_), line_, column_);
}

}  // namespace tessel::json
