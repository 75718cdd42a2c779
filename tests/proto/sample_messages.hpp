/*
 * Defines the messages the proto tests share, each a plain struct with a describe function that
 * returns its table of fields. Encoding, decoding and debug texts work from these tables, so
 * struct, table and sample.proto must change together. Two helpers build raw encodings by hand for
 * inputs that no struct needs to produce.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tessel/proto/schema.hpp"
#include "tessel/proto/wire.hpp"

// A message of every field kind the codec knows, mirrored by sample.proto, and a
// message that nests itself for the recursion budget.
namespace tessel::test {

enum class Colour : std::int32_t { Red = 0, Green = 1 };

// Values without an entry here, such as 7, are still legal in a field and are written as numbers
// in debug texts.
constexpr auto describe(proto::Of<Colour>) {
  using enum Colour;
  return proto::enumeration<Colour>({{Red, "Red"}, {Green, "Green"}});
}

struct Inner {
  std::string text{};
  std::int32_t number = 0;
  bool operator==(const Inner&) const = default;
};

constexpr auto describe(proto::Of<Inner>) {
  using M = Inner;
  return proto::message("Inner", proto::string(1, "text", &M::text), proto::field(2, "number", &M::number));
}

struct Sample {
  std::string text{};
  std::string blob{};
  bool flag = false;
  std::uint32_t u32 = 0;
  std::uint64_t u64 = 0;
  std::int32_t i32 = 0;
  std::int64_t i64 = 0;
  float ratio = 0;
  Colour colour = Colour::Red;
  std::optional<std::uint64_t> maybe_count{};
  std::optional<std::string> maybe_text{};
  std::optional<Inner> inner{};
  std::vector<std::string> names{};
  std::vector<Inner> items{};
  std::map<std::string, std::string> files{};
  std::map<std::string, Inner> entries{};
  std::optional<float> maybe_ratio{};
  std::vector<std::string> blobs{};
  // Index 0 means unset, 1 the string and 2 the Inner; the tests pass these numbers to emplace.
  proto::Oneof<std::string, Inner> choice{};
  // Compares member by member, so a Sample whose ratio is NaN is unequal even to itself.
  bool operator==(const Sample&) const = default;
};

constexpr auto describe(proto::Of<Sample>) {
  using M = Sample;
  // Table position and field number differ: names has number 13 but position 12, counted from 0,
  // and view_field takes the position.
  return proto::message(
      "Sample", proto::string(1, "text", &M::text), proto::bytes(2, "blob", &M::blob),
      proto::field(3, "flag", &M::flag), proto::field(4, "u32", &M::u32), proto::field(5, "u64", &M::u64),
      proto::field(6, "i32", &M::i32), proto::field(7, "i64", &M::i64), proto::field(8, "ratio", &M::ratio),
      proto::field(9, "colour", &M::colour), proto::field(10, "maybe_count", &M::maybe_count),
      proto::string(11, "maybe_text", &M::maybe_text), proto::field(12, "inner", &M::inner),
      proto::string(13, "names", &M::names), proto::field(14, "items", &M::items),
      proto::map<proto::Bytes>(15, "files", &M::files), proto::map(16, "entries", &M::entries),
      proto::field(19, "maybe_ratio", &M::maybe_ratio), proto::bytes(21, "blobs", &M::blobs),
      proto::oneof("choice", &M::choice, proto::member<proto::String>(17, "Text"), proto::member(20, "Item")));
}

struct Nested {
  std::uint32_t level = 0;
  std::vector<Nested> children{};
  bool operator==(const Nested&) const = default;
};

constexpr auto describe(proto::Of<Nested>) {
  using M = Nested;
  return proto::message("Nested", proto::field(1, "level", &M::level), proto::field(2, "children", &M::children));
}

inline std::string varint_bytes(std::uint64_t value) {
  // A varint carries 7 bits per byte, so 64 bits need at most 10 bytes.
  char buffer[10];
  return {buffer, proto::write_varint(buffer, value)};
}

// A length-delimited Nested of `depth` levels, each the field `children` of the one above; the innermost holds
// `innermost`.
inline std::string nested_levels(int depth, const std::string& innermost) {
  // Builds from the inside out, since each length must be known before it is written. The byte
  // 0x12 is the key of field 2 with a length, (2 << 3) | 2. Depth 3 with nothing innermost gives
  // 12 00, then 12 02 12 00, and finally the outer length: 04 12 02 12 00.
  std::string body = innermost;
  for (int level = depth; level > 1; --level) body = "\x12" + varint_bytes(body.size()) + body;
  return varint_bytes(body.size()) + body;
}

}  // namespace tessel::test
