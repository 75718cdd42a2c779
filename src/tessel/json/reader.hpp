#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tessel/json/content.hpp"
#include "tessel/json/failure.hpp"

namespace tessel::json {

class Reader;

// The elements of an array, pulled one at a time.
class SeqAccess {
 public:
  // The reader of the next element, or nullptr after the last one.
  virtual Reader* next() = 0;

 protected:
  ~SeqAccess() = default;
};

// The entries of an object, pulled one at a time: a key, then either its value or a skip.
class MapAccess {
 public:
  // Sets `key` to the next key (valid until the next call) or returns false at the end.
  virtual bool next_key(std::string_view& key) = 0;
  virtual Reader& value() = 0;
  virtual void skip_value() = 0;

 protected:
  ~MapAccess() = default;
};

class SeqVisitor {
 public:
  virtual void visit_seq(SeqAccess& seq) = 0;

 protected:
  ~SeqVisitor() = default;
};

// Reads a record from the object form or from the array form.
class StructVisitor : public SeqVisitor {
 public:
  virtual void visit_map(MapAccess& map) = 0;

 protected:
  ~StructVisitor() = default;
};

// The content of the variant an externally tagged value named.
class VariantAccess {
 public:
  virtual void unit() = 0;
  virtual Reader& newtype() = 0;
  virtual void tuple(const Expected& expected, SeqVisitor& visitor) = 0;
  virtual void record(const Expected& expected, StructVisitor& visitor) = 0;

 protected:
  ~VariantAccess() = default;
};

class EnumVisitor {
 public:
  virtual void visit_variant(std::size_t index, VariantAccess& access) = 0;

 protected:
  ~EnumVisitor() = default;
};

// The variant an internally tagged value names, and the rest of its entries (an object) or
// elements (an array).
struct Tagged {
  std::size_t variant = 0;
  Content rest;
};

using Keys = std::span<const std::string_view>;

// One source of JSON values. Types read themselves through this interface only, so they
// read alike from the text (TextReader) and from a buffered value (ContentReader).
class Reader {
 public:
  virtual bool read_bool() = 0;
  // An integer of the named width ("u32", "usize", ...) within [0, max] or [min, max].
  virtual std::uint64_t read_unsigned(std::string_view name, std::uint64_t max) = 0;
  virtual std::int64_t read_signed(std::string_view name, std::int64_t min, std::int64_t max) = 0;
  virtual double read_float() = 0;
  virtual void read_string(std::string& out) = 0;
  // Consumes a null and returns true; returns false and leaves any other value.
  virtual bool take_null() = 0;
  // A null; any other value is refused as an invalid type naming `expected`.
  virtual void read_unit(const Expected& expected) = 0;
  virtual void read_seq(const Expected& expected, SeqVisitor& visitor) = 0;
  virtual void read_struct(const Expected& expected, StructVisitor& visitor) = 0;
  // An externally tagged value whose variant keys are `keys`.
  virtual void read_enum(Keys keys, EnumVisitor& visitor) = 0;
  // A variant key; a buffered value also takes the variant's position as an integer.
  virtual std::size_t read_variant_identifier(Keys keys) = 0;
  // An internally tagged value: the `tag` entry names the variant.
  virtual Tagged read_tagged(std::string_view tag, const Expected& expected, Keys keys) = 0;
  virtual Content read_content() = 0;

 protected:
  ~Reader() = default;
};

}  // namespace tessel::json
