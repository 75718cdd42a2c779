#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace tessel::json {

// A read failure on its way out of the readers. Text reading places it at a byte offset of
// the input. A failure raised by type code or found in a buffered value starts unplaced and
// takes the offset of the text reading step it passes through first (a record, a list, a
// string, a number ...); one that reaches the top unplaced is reported without a position.
struct Failure {
  static constexpr std::size_t unplaced = std::numeric_limits<std::size_t>::max();
  std::string reason;
  std::size_t offset = unplaced;
};

// How a source words the value it found: a text reader says "null" and writes floats in
// the writer's layout ("1e20"); a buffered value says "unit value" and writes floats in
// plain decimals ("100000000000000000000.0").
enum class Wording { text, buffered };

// What a reader found where it wanted something else.
struct Unexpected {
  enum class Kind { null, boolean, unsigned_integer, signed_integer, floating, string, sequence, map, unit_variant };
  Kind kind;
  bool boolean = false;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0;
  std::string_view string{};
};

// "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", ...
std::string found_text(const Unexpected& found, Wording wording);

// How a type names itself in failure texts: "a string", "u32", "struct Foo",
// "struct variant E::V", "tuple variant E::V", "internally tagged enum Audience", ...
struct Expected {
  std::string_view prefix{};   // "struct ", "struct variant ", or the whole text ("a string")
  std::string_view name{};     // the type or enumeration name
  std::string_view variant{};  // a variant name, joined to `name` by "::"
  int fields = -1;             // a record's field count, named by its array form

  std::string text() const;
  // The array form's text: "struct Foo with 2 elements" ("1 element"); `text()` without a count.
  std::string array_text() const;
};

Failure missing_field(std::string_view key);
Failure duplicate_field(std::string_view key);
// "unknown variant `x`, expected `a`", "... `a` or `b`", "... one of `a`, `b`, `c`".
Failure unknown_variant(std::string_view found, std::span<const std::string_view> keys);
Failure invalid_type(const Unexpected& found, Wording wording, std::string_view expected);
Failure invalid_value(const Unexpected& found, Wording wording, std::string_view expected);
Failure invalid_length(std::size_t length, std::string_view expected);
// "3 elements in sequence" ("1 element in sequence").
std::string elements_in_sequence(std::size_t count);

}  // namespace tessel::json
