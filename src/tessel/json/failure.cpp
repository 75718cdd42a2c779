/*
 * Composes the reason texts of read failures. The mismatch functions turn the value they met into
 * words with found_text and append the expected text the caller passes, which Expected can supply.
 * The Failures made here set only the reason and so start unplaced.
 */
#include "tessel/json/failure.hpp"

#include <fmt/format.h>

#include "tessel/json/float_text.hpp"
#include "tessel/util/bounded_text.hpp"

namespace tessel::json {

std::string found_text(const Unexpected& found, Wording wording) {
  using Kind = Unexpected::Kind;
  // Only null and floats depend on the wording; the other kinds give the same text for both.
  switch (found.kind) {
    case Kind::null:
      return wording == Wording::text ? "null" : "unit value";
    case Kind::boolean:
      return found.boolean ? "boolean `true`" : "boolean `false`";
    case Kind::unsigned_integer:
      return fmt::format("integer `{}`", found.unsigned_value);
    case Kind::signed_integer:
      return fmt::format("integer `{}`", found.signed_value);
    case Kind::floating: {
      if (wording == Wording::buffered) return "floating point `" + plain_float_text(found.float_value) + "`";
      char text[max_float_text];
      // write_float returns the end of its text, so the string is built from that range and needs
      // no terminating zero.
      return "floating point `" + std::string(text, write_float(text, found.float_value)) + "`";
    }
    case Kind::string:
      return "string " + util::bounded_debug_quoted(found.string);
    case Kind::sequence:
      return "sequence";
    case Kind::map:
      return "map";
    case Kind::unit_variant:
      return "unit variant";
  }
  // The cases above all return; this is reached only by a kind outside the enumeration.
  return {};
}

std::string Expected::text() const {
  std::string text(prefix);
  text += name;
  if (!variant.empty()) {
    text += "::";
    text += variant;
  }
  return text;
}

std::string Expected::array_text() const {
  // A negative count means there is no array form. Zero is a real count and gives "with 0
  // elements".
  if (fields < 0) return text();
  return fmt::format("{} with {} element{}", text(), fields, fields == 1 ? "" : "s");
}

Failure missing_field(std::string_view key) { return {fmt::format("missing field `{}`", key)}; }

Failure duplicate_field(std::string_view key) { return {fmt::format("duplicate field `{}`", key)}; }

Failure unknown_variant(std::string_view found, std::span<const std::string_view> keys) {
  // The found name passes through util::bounded, while the keys are inserted whole and in the
  // order given.
  std::string text = "unknown variant `" + util::bounded(found) + "`, ";
  // With no keys there is nothing to expect: "unknown variant `x`, there are no variants".
  if (keys.empty()) return {text + "there are no variants"};
  text += "expected ";
  if (keys.size() == 1) {
    text += fmt::format("`{}`", keys[0]);
  } else if (keys.size() == 2) {
    text += fmt::format("`{}` or `{}`", keys[0], keys[1]);
  } else {
    text += "one of ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i > 0) text += ", ";
      text += fmt::format("`{}`", keys[i]);
    }
  }
  return {std::move(text)};
}

Failure invalid_type(const Unexpected& found, Wording wording, std::string_view expected) {
  return {fmt::format("invalid type: {}, expected {}", found_text(found, wording), expected)};
}

Failure invalid_value(const Unexpected& found, Wording wording, std::string_view expected) {
  return {fmt::format("invalid value: {}, expected {}", found_text(found, wording), expected)};
}

Failure invalid_length(std::size_t length, std::string_view expected) {
  return {fmt::format("invalid length {}, expected {}", length, expected)};
}

// Only a count of one drops the plural, so zero gives "0 elements in sequence".
std::string elements_in_sequence(std::size_t count) {
  return fmt::format("{} element{} in sequence", count, count == 1 ? "" : "s");
}

}  // namespace tessel::json
