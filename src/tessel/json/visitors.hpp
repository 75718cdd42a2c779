#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "tessel/json/reader.hpp"

// The type-independent halves of the generic readers: each described type supplies a table
// (of fields, of variants) and small functions that read into its members.
namespace tessel::json {

// One field of a record as the readers see it.
struct FieldEntry {
  std::string_view key;
  void (*read)(Reader& reader, void* record);
  bool required;   // neither optional nor defaulted: missing is refused
  bool defaulted;  // may be left out, in the array form only at the end
};

// Reads a record into `record`: the object form (any key order, undeclared keys skipped,
// "duplicate field", then "missing field" for the first missing required field) and the
// array form ("invalid length" for an array that ends before a field without default).
class RecordVisitor final : public StructVisitor {
 public:
  RecordVisitor(std::span<const FieldEntry> fields, void* record, const Expected& expected)
      : fields_(fields), record_(record), expected_(expected) {}

  void visit_map(MapAccess& map) override;
  void visit_seq(SeqAccess& seq) override;

 private:
  std::span<const FieldEntry> fields_;
  void* record_;
  const Expected& expected_;
};

// The content of a tuple variant without fields.
class NoElements final : public SeqVisitor {
 public:
  void visit_seq(SeqAccess&) override {}
};

// Reads an enumeration of unit variants; the position of the variant named.
std::size_t read_unit_enum(Reader& reader, Keys keys);

// The adjacently tagged form of an enumeration.
struct AdjacentForm {
  std::string_view tag;
  std::string_view content;
  Keys keys;
  std::span<const bool> unit;  // per variant: reads without content
};

// Reads {"tag": key, "content": value} with the entries in either order, other keys skipped,
// or the array [key, value]. `read` reads variant `index`'s content into `out`.
class AdjacentVisitor final : public StructVisitor {
 public:
  using ReadContent = void (*)(void* out, std::size_t index, Reader& content);

  AdjacentVisitor(const AdjacentForm& form, const Expected& expected, void* out, ReadContent read)
      : form_(form), expected_(expected), out_(out), read_(read) {}

  void visit_map(MapAccess& map) override;
  void visit_seq(SeqAccess& seq) override;

 private:
  const AdjacentForm& form_;
  const Expected& expected_;
  void* out_;
  ReadContent read_;
};

}  // namespace tessel::json
