#pragma once

#include "tessel/json/reader.hpp"

namespace tessel::json {

// Reads types from a buffered value. Its failures carry no position: the text reader that
// buffered the value places them. It words what it found as buffered values do ("unit
// value"), takes a variant's position in place of its key, and refuses an array longer
// than a record with "invalid length N, expected M elements in sequence".
//
// A reader borrows the value, which stays as it is, or, made by `consuming`, owns it: it then
// moves the strings and buffered values it reads out of the value, which is left valid but
// unspecified (its structure and its other values stay), for a reader whose buffer is read
// once and dropped.
class ContentReader final : public Reader {
 public:
  explicit ContentReader(const Content& content) : content_(&content) {}
  static ContentReader consuming(Content& content) { return ContentReader(content, true); }

  // A reader of `value`, a part of this reader's value, that borrows or owns it as this one does.
  ContentReader child(const Content& value) const { return ContentReader(value, consuming_); }

  bool read_bool() override;
  std::uint64_t read_unsigned(std::string_view name, std::uint64_t max) override;
  std::int64_t read_signed(std::string_view name, std::int64_t min, std::int64_t max) override;
  double read_float() override;
  void read_string(std::string& out) override;
  bool take_null() override;
  void read_unit(const Expected& expected) override;
  void read_seq(const Expected& expected, SeqVisitor& visitor) override;
  void read_struct(const Expected& expected, StructVisitor& visitor) override;
  void read_enum(Keys keys, EnumVisitor& visitor) override;
  std::size_t read_variant_identifier(Keys keys) override;
  Tagged read_tagged(std::string_view tag, const Expected& expected, Keys keys) override;
  Content read_content() override;

 private:
  ContentReader(const Content& content, bool consuming) : content_(&content), consuming_(consuming) {}

  // The value, writable: only a consuming reader, whose value is not const, takes it.
  Content& owned() const { return const_cast<Content&>(*content_); }

  const Content* content_;
  bool consuming_ = false;
};

}  // namespace tessel::json
