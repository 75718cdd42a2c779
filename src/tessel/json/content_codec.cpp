/*
 * Writes a buffered value back as JSON: a visitor picks the writer call from the alternative the
 * value holds, and arrays and objects recurse into the same function for their parts.
 */
#include <variant>

#include "tessel/json/codec.hpp"

namespace tessel::json {

void Codec<Content>::write(Writer& writer, const Content& value) {
  // Each alternative has its own exact overload; without the one for bool, say, the call would be
  // ambiguous among the number overloads.
  struct Write {
    Writer& writer;
    void operator()(Content::Null) const { writer.null(); }
    void operator()(bool value) const { writer.boolean(value); }
    void operator()(std::uint64_t value) const { writer.unsigned_integer(value); }
    void operator()(std::int64_t value) const { writer.signed_integer(value); }
    void operator()(double value) const { writer.floating(value); }
    void operator()(const std::string& value) const { writer.string(value); }
    void operator()(const Content::Array& items) const {
      writer.begin_array();
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) writer.comma();
        Codec<Content>::write(writer, items[i]);
      }
      writer.end_array();
    }
    void operator()(const Content::Object& entries) const {
      writer.begin_object();
      // Entries go out in stored order, and a repeated key is written each time.
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) writer.comma();
        writer.key(entries[i].key);
        Codec<Content>::write(writer, entries[i].value);
      }
      writer.end_object();
    }
  };
  std::visit(Write{writer}, value.value);
}

}  // namespace tessel::json
