/*
 * Turns the entries of an object or the elements of an array into reads on a caller's value,
 * through function pointers that hide its type. The record visitor looks each key up in a field
 * table and hands the value to that entry's read function. The adjacent visitor first needs the
 * variant index, which picks how the content is read. Failures are thrown midway, so the target
 * may already be partly filled.
 */
#include "tessel/json/visitors.hpp"

#include <bitset>

#include "tessel/json/content_reader.hpp"
#include "tessel/json/string_scan.hpp"

namespace tessel::json {
namespace {

// The most fields a record table may have: visit_map indexes its bitset by field position, and
// that indexing is unchecked.
constexpr std::size_t max_fields = 256;

class UnitVisitor final : public EnumVisitor {
 public:
  void visit_variant(std::size_t index, VariantAccess& access) override {
    access.unit();
    index_ = index;
  }
  std::size_t index() const { return index_; }

 private:
  std::size_t index_ = 0;
};

bool same_key(std::string_view declared, std::string_view key) {
  return declared.size() == key.size() && scan::same_bytes(declared.data(), key.data(), key.size());
}

enum class AdjacentKey { tag, content, none };

// The next key that is the tag or the content, skipping the values of all others.
AdjacentKey next_relevant_key(MapAccess& map, const AdjacentForm& form) {
  std::string_view key;
  while (map.next_key(key)) {
    if (key == form.tag) return AdjacentKey::tag;
    if (key == form.content) return AdjacentKey::content;
    map.skip_value();
  }
  return AdjacentKey::none;
}

// Runs once tag and content have both been read, so either key turning up again is a repeat. It
// also walks the remaining entries to the end of the object.
void refuse_repeats(MapAccess& map, const AdjacentForm& form) {
  switch (next_relevant_key(map, form)) {
    case AdjacentKey::tag:
      throw duplicate_field(form.tag);
    case AdjacentKey::content:
      throw duplicate_field(form.content);
    case AdjacentKey::none:
      return;
  }
}

}  // namespace

void RecordVisitor::visit_map(MapAccess& map) {
  std::bitset<max_fields> seen;
  std::string_view key;
  const std::size_t count = fields_.size();
  // Keys mostly come in declaration order: the search starts after the last matched field
  // and wraps around.
  std::size_t next = 0;
  std::size_t matched = 0;  // distinct fields read: all of them leave nothing to check
  while (map.next_key(key)) {
    // With fields a, b, c and next at 1, key "a" is compared with b, c, then a. An empty table
    // counts as no match before any entry is touched.
    std::size_t i = next;
    std::size_t tried = 0;
    while (tried < count && !same_key(fields_[i].key, key)) {
      ++tried;
      i = i + 1 == count ? 0 : i + 1;
    }
    if (tried == count) {
      map.skip_value();
      continue;
    }
    next = i + 1 == count ? 0 : i + 1;
    if (seen[i]) throw duplicate_field(fields_[i].key);
    seen[i] = true;
    ++matched;
    fields_[i].read(map.value(), record_);
  }
  // Repeats have thrown by now, so equal counts mean every field was seen.
  if (matched == count) return;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!seen[i] && fields_[i].required) throw missing_field(fields_[i].key);
  }
}

void RecordVisitor::visit_seq(SeqAccess& seq) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // Once the array has ended, this is asked again for each field left, so it must keep returning
    // null.
    Reader* element = seq.next();
    if (element != nullptr) {
      fields_[i].read(*element, record_);
    } else if (!fields_[i].defaulted) {
      // Here i equals the number of elements that were present.
      throw invalid_length(i, expected_.array_text());
    }
  }
}

std::size_t read_unit_enum(Reader& reader, Keys keys) {
  UnitVisitor visitor;
  reader.read_enum(keys, visitor);
  return visitor.index();
}

void AdjacentVisitor::visit_map(MapAccess& map) {
  switch (next_relevant_key(map, form_)) {
    case AdjacentKey::tag: {
      const std::size_t index = map.value().read_variant_identifier(form_.keys);
      switch (next_relevant_key(map, form_)) {
        case AdjacentKey::tag:
          throw duplicate_field(form_.tag);
        case AdjacentKey::content:
          read_(out_, index, map.value());
          refuse_repeats(map, form_);
          return;
        case AdjacentKey::none: {
          // Only a unit variant may lack its content; it is then read from a default Content.
          if (!form_.unit[index]) throw missing_field(form_.content);
          const Content null;
          ContentReader absent(null);
          read_(out_, index, absent);
          return;
        }
      }
      return;
    }
    case AdjacentKey::content: {
      // The variant is still unknown, so the value is buffered until the tag gives its index.
      const Content content = map.value().read_content();
      switch (next_relevant_key(map, form_)) {
        case AdjacentKey::tag: {
          const std::size_t index = map.value().read_variant_identifier(form_.keys);
          ContentReader buffered(content);
          read_(out_, index, buffered);
          refuse_repeats(map, form_);
          return;
        }
        case AdjacentKey::content:
          throw duplicate_field(form_.content);
        case AdjacentKey::none:
          throw missing_field(form_.tag);
      }
      return;
    }
    case AdjacentKey::none:
      throw missing_field(form_.tag);
  }
}

void AdjacentVisitor::visit_seq(SeqAccess& seq) {
  Reader* tag = seq.next();
  if (tag == nullptr) throw invalid_length(0, expected_.text());
  const std::size_t index = tag->read_variant_identifier(form_.keys);
  Reader* content = seq.next();
  // Unlike the object form, a unit variant needs its second element here too.
  if (content == nullptr) throw invalid_length(1, expected_.text());
  read_(out_, index, *content);
}

}  // namespace tessel::json
