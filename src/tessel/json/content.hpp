#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tessel::json {

struct ContentEntry;

// A buffered JSON value, kept for the types that must see a whole value before they know how
// to read it (untagged wrappers, internally tagged enumerations). Numbers are held as the
// text reader classifies them: a non-negative integer, a negative integer, or a float (any
// number with a fraction or an exponent, or too large for 64 bits). Object entries keep
// their document order, repeated keys included.
struct Content {
  using Null = std::monostate;
  using Array = std::vector<Content>;
  using Object = std::vector<ContentEntry>;

  std::variant<Null, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> value;

  bool is_null() const { return std::holds_alternative<Null>(value); }
  bool operator==(const Content&) const = default;
};

struct ContentEntry {
  std::string key;
  Content value;
  bool operator==(const ContentEntry&) const = default;
};

}  // namespace tessel::json
