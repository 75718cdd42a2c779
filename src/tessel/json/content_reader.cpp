/*
 * Reads typed values out of a JSON value already held in memory, by matching the alternative it
 * holds and throwing a failure when that does not fit. Scalars are answered directly; for arrays,
 * objects and variants the reader builds a short-lived access object and hands it to the caller's
 * visitor, which pulls the parts through it. Parts are read through child readers that inherit the
 * borrow-or-consume mode, so the outermost reader decides whether nested strings are copied or
 * moved. Readers and access objects hold pointers and references into the buffer, which must
 * outlive them.
 */
#include "tessel/json/content_reader.hpp"

#include <optional>

#include "tessel/json/number.hpp"

namespace tessel::json {
namespace {

// A target for readers that have no value yet, since a reader always holds a pointer. It is const,
// so it may only be read by borrowing readers: a consuming one would cast the const away and move
// from it.
const Content null_content{};

Unexpected unexpected(const Content& content) {
  using Kind = Unexpected::Kind;
  struct Describe {
    Unexpected operator()(Content::Null) const { return {.kind = Kind::null}; }
    Unexpected operator()(bool value) const { return {.kind = Kind::boolean, .boolean = value}; }
    Unexpected operator()(std::uint64_t value) const {
      return {.kind = Kind::unsigned_integer, .unsigned_value = value};
    }
    Unexpected operator()(std::int64_t value) const { return {.kind = Kind::signed_integer, .signed_value = value}; }
    Unexpected operator()(double value) const { return {.kind = Kind::floating, .float_value = value}; }
    Unexpected operator()(const std::string& value) const { return {.kind = Kind::string, .string = value}; }
    Unexpected operator()(const Content::Array&) const { return {.kind = Kind::sequence}; }
    Unexpected operator()(const Content::Object&) const { return {.kind = Kind::map}; }
  };
  return std::visit(Describe{}, content.value);
}

// The json:: qualifier selects the three-argument function of the enclosing namespace, which this
// helper wraps.
Failure invalid_type(const Content& content, std::string_view expected) {
  return json::invalid_type(unexpected(content), Wording::buffered, expected);
}

// For a variant given as a bare key, such as "A", where the caller's type needs content after it.
Failure unit_variant_found(std::string_view expected) {
  return json::invalid_type({.kind = Unexpected::Kind::unit_variant}, Wording::buffered, expected);
}

// Empty for anything that is not a number, booleans included, so that callers can report a type
// mismatch. Range checks are left to the conversion functions the callers pass the result to.
std::optional<Number> number_of(const Content& content) {
  if (const auto* value = std::get_if<std::uint64_t>(&content.value)) {
    return Number{.kind = Number::Kind::unsigned_integer, .unsigned_value = *value};
  }
  if (const auto* value = std::get_if<std::int64_t>(&content.value)) {
    return Number{.kind = Number::Kind::signed_integer, .signed_value = *value};
  }
  if (const auto* value = std::get_if<double>(&content.value)) {
    return Number{.kind = Number::Kind::floating, .float_value = *value};
  }
  return std::nullopt;
}

// Hands out the elements one by one through a single child reader. Each call of next() repoints
// that reader, so an element must be read before the next is asked for.
class ArrayAccess final : public SeqAccess {
 public:
  ArrayAccess(const Content::Array& items, const ContentReader& parent)
      : items_(items), parent_(parent), child_(null_content) {}

  Reader* next() override {
    if (taken_ == items_.size()) return nullptr;
    child_ = parent_.child(items_[taken_++]);
    return &child_;
  }

  // Counts elements handed out, whether or not the visitor read them.
  std::size_t taken() const { return taken_; }
  std::size_t remaining() const { return items_.size() - taken_; }

 private:
  const Content::Array& items_;
  const ContentReader& parent_;
  std::size_t taken_ = 0;
  ContentReader child_;
};

// The entries of a buffered object; a record visitor takes them all.
class ObjectAccess final : public MapAccess {
 public:
  ObjectAccess(const Content::Object& entries, const ContentReader& parent)
      : entries_(entries), parent_(parent), child_(null_content) {}

  bool next_key(std::string_view& key) override {
    if (taken_ == entries_.size()) return false;
    // The view points into the buffered entry. It stays good while the value's own strings are
    // moved out, because only values are taken, not keys.
    key = entries_[taken_].key;
    child_ = parent_.child(entries_[taken_].value);
    ++taken_;
    return true;
  }
  Reader& value() override { return child_; }
  // Nothing to do: next_key has already stepped past the entry, so an unread value is simply left
  // behind.
  void skip_value() override {}

 private:
  const Content::Object& entries_;
  const ContentReader& parent_;
  std::size_t taken_ = 0;
  ContentReader child_;
};

// A record or list read from a buffered array: elements left over are refused.
void visit_array(const Content::Array& items, const ContentReader& parent, SeqVisitor& visitor) {
  ArrayAccess access(items, parent);
  visitor.visit_seq(access);
  // The visitor may stop early. With 3 items of which it took 2, the failure gives length 3 and an
  // expectation built from 2.
  if (access.remaining() != 0) {
    throw invalid_length(items.size(), elements_in_sequence(access.taken()));
  }
}

// The content of a variant read from a buffered value, absent after a bare key.
class VariantContent final : public VariantAccess {
 public:
  // After a bare key the reader falls back to the shared null and borrows it, whatever the
  // parent's mode.
  VariantContent(const Content* value, const ContentReader& parent)
      : value_(value), reader_(value ? parent.child(*value) : ContentReader(null_content)) {}

  // Content after a unit variant's key may be null or an empty object.
  void unit() override {
    if (value_ == nullptr) return;
    if (const auto* entries = std::get_if<Content::Object>(&value_->value); entries != nullptr && entries->empty()) {
      return;
    }
    // Accepts null and refuses everything else, including an empty array.
    reader_.read_unit({"unit"});
  }

  Reader& newtype() override {
    if (value_ == nullptr) throw unit_variant_found("newtype variant");
    return reader_;
  }

  void tuple(const Expected& expected, SeqVisitor& visitor) override {
    if (value_ == nullptr) throw unit_variant_found("tuple variant");
    const auto* items = std::get_if<Content::Array>(&value_->value);
    if (items == nullptr) throw invalid_type(*value_, "tuple variant");
    visit_variant_array(*items, reader_, expected, visitor);
  }

  // Takes an object by key or an array by position; the same visitor serves both forms.
  void record(const Expected& expected, StructVisitor& visitor) override {
    if (value_ == nullptr) throw unit_variant_found("struct variant");
    if (const auto* entries = std::get_if<Content::Object>(&value_->value)) {
      ObjectAccess access(*entries, reader_);
      visitor.visit_map(access);
      return;
    }
    const auto* items = std::get_if<Content::Array>(&value_->value);
    if (items == nullptr) throw invalid_type(*value_, "struct variant");
    visit_variant_array(*items, reader_, expected, visitor);
  }

 private:
  // A variant's array content: an empty one counts as a null.
  static void visit_variant_array(const Content::Array& items, const ContentReader& parent, const Expected& expected,
                                  SeqVisitor& visitor) {
    // Checked before the visitor runs, so an empty array is refused even where the visitor would
    // have asked for no elements.
    if (items.empty()) throw json::invalid_type({.kind = Unexpected::Kind::null}, Wording::buffered, expected.text());
    ArrayAccess access(items, parent);
    visitor.visit_seq(access);
    if (access.remaining() != 0) throw invalid_length(items.size(), "fewer elements in array");
  }

  const Content* value_;
  ContentReader reader_;
};

// Returns the position of the key in the list, which is how callers identify a variant. The match
// is exact, and an unlisted key throws.
std::size_t variant_by_key(std::string_view key, Keys keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return i;
  }
  throw unknown_variant(key, keys);
}

}  // namespace

bool ContentReader::read_bool() {
  if (const auto* value = std::get_if<bool>(&content_->value)) return *value;
  throw invalid_type(*content_, "a boolean");
}

// The name serves both as the expected type in a mismatch failure and as an argument to the
// range-checked conversion.
std::uint64_t ContentReader::read_unsigned(std::string_view name, std::uint64_t max) {
  const auto number = number_of(*content_);
  if (!number) throw invalid_type(*content_, name);
  return unsigned_from(*number, name, max, Wording::buffered);
}

std::int64_t ContentReader::read_signed(std::string_view name, std::int64_t min, std::int64_t max) {
  const auto number = number_of(*content_);
  if (!number) throw invalid_type(*content_, name);
  return signed_from(*number, name, min, max, Wording::buffered);
}

// Integers are accepted as well: a buffered 1 is held as an unsigned integer and still reaches the
// conversion.
double ContentReader::read_float() {
  const auto number = number_of(*content_);
  if (!number) throw invalid_type(*content_, "f64");
  return float_from(*number);
}

void ContentReader::read_string(std::string& out) {
  const auto* value = std::get_if<std::string>(&content_->value);
  if (value == nullptr) throw invalid_type(*content_, "a string");
  // The type was checked above, so the get cannot throw. After the move the buffered string is
  // unspecified, so a consuming reader must not read it twice.
  if (consuming_) {
    out = std::move(std::get<std::string>(owned().value));
  } else {
    out = *value;
  }
}

// Only looks at the value, so after a false result the caller can go on to read it by another
// method.
bool ContentReader::take_null() { return content_->is_null(); }

void ContentReader::read_unit(const Expected& expected) {
  if (!content_->is_null()) throw invalid_type(*content_, expected.text());
}

void ContentReader::read_seq(const Expected& expected, SeqVisitor& visitor) {
  const auto* items = std::get_if<Content::Array>(&content_->value);
  if (items == nullptr) throw invalid_type(*content_, expected.text());
  visit_array(*items, *this, visitor);
}

void ContentReader::read_struct(const Expected& expected, StructVisitor& visitor) {
  if (const auto* entries = std::get_if<Content::Object>(&content_->value)) {
    ObjectAccess access(*entries, *this);
    visitor.visit_map(access);
    return;
  }
  // An array is read by position; anything else fails there with the same expected text.
  read_seq(expected, visitor);
}

// Accepts a bare string, as in "A", or an object with one entry, as in {"A": 1}, where the key
// selects the variant and the value is its content. The key is resolved first, so an unknown
// variant fails before the visitor is called.
void ContentReader::read_enum(Keys keys, EnumVisitor& visitor) {
  if (const auto* key = std::get_if<std::string>(&content_->value)) {
    const std::size_t index = variant_by_key(*key, keys);
    VariantContent access(nullptr, *this);
    visitor.visit_variant(index, access);
    return;
  }
  const auto* entries = std::get_if<Content::Object>(&content_->value);
  if (entries == nullptr) throw invalid_type(*content_, "string or map");
  // Entries are counted with repeats, so {"A": 1, "A": 2} is refused just as an empty object is.
  if (entries->size() != 1) {
    throw invalid_value({.kind = Unexpected::Kind::map}, Wording::buffered, "map with a single key");
  }
  const std::size_t index = variant_by_key(entries->front().key, keys);
  VariantContent access(&entries->front().value, *this);
  visitor.visit_variant(index, access);
}

std::size_t ContentReader::read_variant_identifier(Keys keys) {
  if (const auto* key = std::get_if<std::string>(&content_->value)) return variant_by_key(*key, keys);
  // Only the unsigned alternative counts as a position, so -1 and 1.0 are type mismatches. With 3
  // keys, 2 is accepted and 3 is refused as out of range.
  if (const auto* position = std::get_if<std::uint64_t>(&content_->value)) {
    if (*position < keys.size()) return static_cast<std::size_t>(*position);
    throw invalid_value(unexpected(*content_), Wording::buffered,
                        "variant index 0 <= i < " + std::to_string(keys.size()));
  }
  throw invalid_type(*content_, "variant identifier");
}

// Splits the value into the variant named by its tag and the rest, which is copied even by a
// consuming reader, so the result does not depend on the buffer. With tag "t", {"t": "x", "a": 1}
// gives the variant x and the rest {"a": 1}.
Tagged ContentReader::read_tagged(std::string_view tag, const Expected& expected, Keys keys) {
  Tagged tagged;
  if (const auto* entries = std::get_if<Content::Object>(&content_->value)) {
    bool found = false;
    Content::Object rest;
    for (const ContentEntry& entry : *entries) {
      if (entry.key == tag) {
        if (found) throw duplicate_field(tag);
        tagged.variant = ContentReader(entry.value).read_variant_identifier(keys);
        found = true;
      } else {
        // Other keys keep their order and their repeats; only a repeated tag is refused here.
        rest.push_back(entry);
      }
    }
    if (!found) throw missing_field(tag);
    tagged.rest.value = std::move(rest);
    return tagged;
  }
  const auto* items = std::get_if<Content::Array>(&content_->value);
  if (items == nullptr) throw invalid_type(*content_, expected.text());
  if (items->empty()) throw missing_field(tag);
  // In array form the first element is the tag and the others are the rest: ["x", 1, 2] leaves [1,
  // 2].
  tagged.variant = ContentReader(items->front()).read_variant_identifier(keys);
  tagged.rest.value = Content::Array(items->begin() + 1, items->end());
  return tagged;
}

// A consuming reader gives the whole value away, nested parts included, and must not be read again
// afterwards; a borrowing one returns a deep copy.
Content ContentReader::read_content() {
  if (consuming_) return std::move(owned());
  return *content_;
}

}  // namespace tessel::json
