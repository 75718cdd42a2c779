#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/json/codec_entries.hpp"
#include "tessel/json/content_reader.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/json/reader.hpp"
#include "tessel/json/string_scan.hpp"
#include "tessel/json/text_reader.hpp"
#include "tessel/json/usize.hpp"
#include "tessel/json/visitors.hpp"
#include "tessel/json/writer.hpp"
#include "tessel/util/size_hint.hpp"
#include "tessel/util/value_list.hpp"

// The generic reader and writer of every JSON document type. Codec<T> reads a T into a
// default-constructed value and writes it; the built-in types have their codecs here, and
// every type with a `describe` function gets one from its description.
//
// Reading has two paths. `read` reads from any Reader (a buffered value, or the text through
// the visitor interfaces). `read_text`, where a codec has it, reads straight from the text:
// records, arrays, optionals and externally tagged enumerations are read by code written out
// per type (the keys matched by their lengths and bytes, each member read by a direct call),
// and the scalar codecs' reads take the reader's own type, so that the text's are direct calls.
// Both paths fail with the same texts at the same places.
namespace tessel::json {

template <class T>
struct Codec;

template <class T>
void read_value(Reader& reader, T& out) {
  Codec<T>::read(reader, out);
}

template <class T>
void read_text(TextReader& reader, T& out) {
  if constexpr (requires { Codec<T>::read_text(reader, out); }) {
    Codec<T>::read_text(reader, out);
  } else {
    Codec<T>::read(reader, out);
  }
}

template <class T>
void write_value(Writer& writer, const T& value) {
  Codec<T>::write(writer, value);
}

template <class T>
concept Described = requires {
  describe(Type<T>{});
};

template <class T>
inline constexpr auto description = describe(Type<T>{});

// ---- built-in types

template <>
struct Codec<bool> {
  template <class R>
  static void read(R& reader, bool& out) {
    out = reader.read_bool();
  }
  static void write(Writer& writer, bool value) { writer.boolean(value); }
};

template <class T>
inline constexpr std::string_view integer_name = [] {
  constexpr int bits = std::numeric_limits<T>::digits + (std::is_signed_v<T> ? 1 : 0);
  constexpr std::string_view names[2][4] = {{"u8", "u16", "u32", "u64"}, {"i8", "i16", "i32", "i64"}};
  return names[std::is_signed_v<T>][bits == 8 ? 0 : bits == 16 ? 1 : bits == 32 ? 2 : 3];
}();

template <class T>
requires std::integral<T> &&(!std::same_as<T, bool>)&&(!std::same_as<T, char>)struct Codec<T> {
  template <class R>
  static void read(R& reader, T& out) {
    if constexpr (std::is_signed_v<T>) {
      out = static_cast<T>(
          reader.read_signed(integer_name<T>, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else {
      out = static_cast<T>(reader.read_unsigned(integer_name<T>, std::numeric_limits<T>::max()));
    }
  }
  static void write(Writer& writer, T value) {
    if constexpr (std::is_signed_v<T>) {
      writer.signed_integer(value);
    } else {
      writer.unsigned_integer(value);
    }
  }
};

template <>
struct Codec<Usize> {
  template <class R>
  static void read(R& reader, Usize& out) {
    out = static_cast<std::size_t>(reader.read_unsigned("usize", std::numeric_limits<std::size_t>::max()));
  }
  static void write(Writer& writer, Usize value) { writer.unsigned_integer(value); }
};

template <>
struct Codec<double> {
  template <class R>
  static void read(R& reader, double& out) {
    out = reader.read_float();
  }
  static void write(Writer& writer, double value) { writer.floating(value); }
};

// Any JSON number, taken to the nearest 32-bit value (beyond the range: an infinity).
template <>
struct Codec<float> {
  template <class R>
  static void read(R& reader, float& out) {
    out = static_cast<float>(reader.read_float());
  }
  static void write(Writer& writer, float value) { writer.floating(value); }
};

template <>
struct Codec<std::string> {
  template <class R>
  static void read(R& reader, std::string& out) {
    reader.read_string(out);
  }
  static void write(Writer& writer, const std::string& value) { writer.string_of(value); }
};

// Null or the value; written as null when absent.
template <class T>
struct Codec<std::optional<T>> {
  static void read(Reader& reader, std::optional<T>& out) {
    if (reader.take_null()) return;
    read_value(reader, out.emplace());
  }
  static void read_text(TextReader& reader, std::optional<T>& out) {
    if (reader.take_null()) return;
    json::read_text(reader, out.emplace());
  }
  static void write(Writer& writer, const std::optional<T>& value) {
    if (value) {
      write_value(writer, *value);
    } else {
      writer.null();
    }
  }
};

// The elements of an array are read straight into the value, which first reserves the count of
// the last array of their type read on this thread (a util::SizeHint): arrays of one type mostly
// hold alike many elements, so most take one allocation and move no element. A value left with
// more than twice the room its elements need is cut to their count.
template <class T>
inline thread_local util::SizeHint last_count;

template <class T>
void reserve_last_count(std::vector<T>& out) {
  const std::size_t hinted = std::max<std::size_t>(last_count<T>.take(sizeof(T)), 1);
  util::try_reserve([&] { out.reserve(out.size() + hinted); });
}

template <class T>
void keep_count(std::vector<T>& out) {
  last_count<T>.keep(out.size());
  if (out.capacity() / 2 > out.size()) out.shrink_to_fit();
}

template <class T>
struct Codec<std::vector<T>> {
  static constexpr Expected expected{"a sequence"};

  class Elements final : public SeqVisitor {
   public:
    explicit Elements(std::vector<T>& out) : out_(out) {}
    void visit_seq(SeqAccess& seq) override {
      Reader* element = seq.next();
      if (element == nullptr) return;
      reserve_last_count(out_);
      do {
        read_value(*element, out_.emplace_back());
      } while ((element = seq.next()) != nullptr);
      keep_count(out_);
    }

   private:
    std::vector<T>& out_;
  };

  static void read(Reader& reader, std::vector<T>& out) {
    Elements elements(out);
    reader.read_seq(expected, elements);
  }
  static void read_text(TextReader& reader, std::vector<T>& out) {
    reader.open_seq(expected);
    try {
      bool first = true;
      if (reader.next_element(first)) {
        reserve_last_count(out);
        do {
          json::read_text(reader, out.emplace_back());
        } while (reader.next_element(first));
        keep_count(out);
      }
    } catch (Failure& failure) {
      reader.place_after_seq(failure);
      throw;
    }
    reader.close_seq();
  }
  static void write(Writer& writer, const std::vector<T>& value) {
    writer.begin_array();
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) writer.comma();
      write_value(writer, value[i]);
    }
    writer.end_array();
  }
};

// An owned value, for recursive types; reads and writes as the value itself.
template <class T>
struct Codec<std::unique_ptr<T>> {
  static void read(Reader& reader, std::unique_ptr<T>& out) {
    out = std::make_unique<T>();
    read_value(reader, *out);
  }
  static void read_text(TextReader& reader, std::unique_ptr<T>& out) {
    out = std::make_unique<T>();
    json::read_text(reader, *out);
  }
  static void write(Writer& writer, const std::unique_ptr<T>& value) {
    if (value) {
      write_value(writer, *value);
    } else {
      writer.null();
    }
  }
};

// Any JSON value, buffered.
template <>
struct Codec<Content> {
  static void read(Reader& reader, Content& out) { out = reader.read_content(); }
  static void write(Writer& writer, const Content& value);
};

// ---- records

// `<lead>"key":`, the bytes that stand before a value in compact text, `key` being `N` bytes
// that need no escape.
template <std::size_t N>
constexpr std::array<char, N + 4> entry_bytes(char lead, std::string_view key) {
  std::array<char, N + 4> text{};
  text[0] = lead;
  text[1] = '"';
  std::ranges::copy(key, text.begin() + 2);
  text[N + 2] = '"';
  text[N + 3] = ':';
  return text;
}

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class T>
struct RecordCodec;

// RecordCodec<T>::read_as, out of line.
template <class T>
[[gnu::noinline]] void read_record_as(Reader& reader, T& out, const Expected& as) {
  RecordCodec<T>::read_as(reader, out, as);
}

// RecordCodec<T>::read_text_as, out of line.
template <class T>
[[gnu::noinline]] void read_record_text_as(TextReader& reader, T& out, const Expected& as) {
  RecordCodec<T>::read_text_as(reader, out, as);
}

template <class T>
struct RecordCodec {
  static constexpr const auto& desc = description<T>;
  static constexpr std::size_t size = desc.fields.size;
  static_assert(size <= 256, "a record has at most 256 fields");

  template <std::size_t I>
  static constexpr auto field_at = util::get<I>(desc.fields);

  template <std::size_t I>
  using Member = std::remove_cvref_t<decltype(std::declval<T&>().*field_at<I>.member)>;

  template <std::size_t I>
  static void read_field(Reader& reader, void* record) {
    read_value(reader, static_cast<T*>(record)->*field_at<I>.member);
  }

  template <std::size_t I>
  static constexpr FieldEntry entry() {
    constexpr auto f = field_at<I>;
    static_assert(!f.options.omit_if_absent || is_optional<Member<I>>, "omit_if_absent needs a std::optional member");
    return {f.key, &read_field<I>, !is_optional<Member<I>> && !f.options.defaulted, f.options.defaulted};
  }

  static constexpr std::array<FieldEntry, size> fields = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<FieldEntry, size>{entry<I>()...};
  }
  (std::make_index_sequence<size>{});

  static constexpr Expected expected{"struct ", desc.name, {}, static_cast<int>(size)};

  static void read(Reader& reader, T& out) { read_as(reader, out, expected); }

  // Reads under another name: the record of a struct variant.
  static void read_as(Reader& reader, T& out, const Expected& as) {
    RecordVisitor visitor(fields, &out, as);
    reader.read_struct(as, visitor);
  }

  // The text path of read and read_as: what RecordVisitor does, written out for T.
  static void read_text(TextReader& reader, T& out) { read_text_as(reader, out, expected); }

  static void read_text_as(TextReader& reader, T& out, const Expected& as) {
    if (reader.open_struct(as)) {
      try {
        read_text_entries(reader, out);
      } catch (Failure& failure) {
        reader.place_after_map(failure);
        throw;
      }
      reader.close_map();
    } else {
      try {
        read_text_elements(reader, out, as);
      } catch (Failure& failure) {
        reader.place_after_seq(failure);
        throw;
      }
      reader.close_seq();
    }
  }

  static constexpr bool distinct_keys = [] {
    for (std::size_t i = 0; i < size; ++i) {
      for (std::size_t j = i + 1; j < size; ++j) {
        if (fields[i].key == fields[j].key) return false;
      }
    }
    return true;
  }();
  static_assert(distinct_keys, "the fields of a record have distinct keys");

  // The object form: any key order, undeclared keys skipped, "duplicate field", then
  // "missing field" for the first missing required field. Keys mostly come in declaration
  // order, fields that may be left out now and then left out: the field after the last one
  // read is tried first, against the text itself, and while it is not the key and may be left
  // out, the field after it.
  static void read_text_entries(TextReader& reader, T& out) {
    bool first = true;
    // First the fields in declaration order, with nothing to track, until a key is not the next
    // field's (its opening quote taken: `pending`) or the object ends.
    std::size_t in_order = 0;
    bool pending = false;
    bool ended = false;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      static_cast<void>(
          ((reader.take_entry(entry_text<I>, I == 0, first) ||
                    (reader.next_entry(first)
                         ? (reader.take_key(field_at<I>.key) ? (reader.expect_colon(), true) : (pending = true, false))
                         : (ended = true, false))
                ? (read_text_value<I>(reader, out), ++in_order, true)
                : false) &&
           ...));
    }
    (std::make_index_sequence<size>{});
    // Every field read and the object at its end: nothing left to look at.
    if (in_order == size && reader.at('}')) return;
    std::bitset<size> seen;
    for (std::size_t i = 0; i < in_order; ++i) seen.set(i);
    std::size_t matched = in_order;  // distinct fields read: all of them leave nothing to check
    std::size_t next = in_order == size ? 0 : in_order;
    while (!ended && (pending || reader.next_entry(first))) {
      pending = false;
      const bool predicted = [&]<std::size_t... I>(std::index_sequence<I...>) {
        bool tried_required = false;
        return ((I >= next && !tried_required &&
                 (reader.take_key(field_at<I>.key) ? (read_text_field<I>(reader, out, seen, matched, next), true)
                                                   : (tried_required = fields[I].required, false))) ||
                ...);
      }
      (std::make_index_sequence<size>{});
      if (predicted) continue;
      const std::string_view key = reader.rest_of_key();
      const bool known = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (read_text_entry<I>(reader, out, key, seen, matched, next) || ...);
      }
      (std::make_index_sequence<size>{});
      if (!known) reader.skip_entry();
    }
    if (matched == size) return;
    for (std::size_t i = 0; i < size; ++i) {
      if (!seen[i] && fields[i].required) throw missing_field(fields[i].key);
    }
  }

  // Reads the value of `key` into field I when it is field I's key.
  template <std::size_t I>
  static bool read_text_entry(TextReader& reader, T& out, std::string_view key, std::bitset<size>& seen,
                              std::size_t& matched, std::size_t& next) {
    static constexpr std::string_view declared = field_at<I>.key;
    if (key.size() != declared.size() || !scan::same_bytes(key.data(), declared.data(), declared.size())) return false;
    read_text_field<I>(reader, out, seen, matched, next);
    return true;
  }

  // The value of field I, whose key and colon were just read.
  // Apart, so that the in-order and the tracked reading of a field share one copy of it.
  template <std::size_t I>
  [[gnu::noinline]] static void read_text_value(TextReader& reader, T& out) {
    json::read_text(reader, out.*field_at<I>.member);
  }

  // The value of field I, whose key was just read, kept track of.
  template <std::size_t I>
  static void read_text_field(TextReader& reader, T& out, std::bitset<size>& seen, std::size_t& matched,
                              std::size_t& next) {
    if (seen[I]) throw duplicate_field(field_at<I>.key);
    seen[I] = true;
    ++matched;
    next = I + 1 == size ? 0 : I + 1;
    reader.expect_colon();
    read_text_value<I>(reader, out);
  }

  // The array form: the fields in order; "invalid length" for an array that ends before a
  // field without default.
  static void read_text_elements(TextReader& reader, T& out, const Expected& as) {
    bool first = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) { (read_text_element<I>(reader, out, as, first), ...); }
    (std::make_index_sequence<size>{});
  }

  template <std::size_t I>
  static void read_text_element(TextReader& reader, T& out, const Expected& as, bool& first) {
    if (reader.next_element(first)) {
      json::read_text(reader, out.*field_at<I>.member);
    } else if (!field_at<I>.options.defaulted) {
      throw invalid_length(I, as.array_text());
    }
  }

  static void write(Writer& writer, const T& value) {
    writer.begin_object();
    write_fields(writer, value, true);
    writer.end_object();
  }

  // The fields without braces; `first` false when entries stand before them.
  static void write_fields(Writer& writer, const T& value, bool first) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { (write_field<I>(writer, value, first), ...); }
    (std::make_index_sequence<size>{});
  }

  template <std::size_t I>
  static void write_field(Writer& writer, const T& value, bool& first) {
    constexpr auto f = field_at<I>;
    const auto& member = value.*f.member;
    if constexpr (f.options.omit_if_absent) {
      if (!member) return;
    }
    static_assert(is_plain(f.key), "a declared key needs no escape");
    constexpr std::string_view entry(entry_text<I>.data(), entry_text<I>.size());
    // Two calls of fixed sizes, whose copies are inlined.
    if (first) {
      writer.verbatim(entry.substr(1));
    } else {
      writer.verbatim(entry);
    }
    first = false;
    write_value(writer, member);
  }

  // `,"key":` before the value of field I; the first field leaves out the comma.
  template <std::size_t I>
  static constexpr auto entry_text = entry_bytes<field_at<I>.key.size()>(',', field_at<I>.key);
};

// A record read and written as its base's (json::same_record_as): only the name of its failure texts
// is its own. The base's code is called, not inlined, so that the records that share it share one copy.
template <class T, class Base>
struct SameRecordCodec {
  static_assert(std::is_base_of_v<Base, T>, "a record that reads as another derives from it");
  static constexpr Expected expected{"struct ", description<T>.name, {}, static_cast<int>(RecordCodec<Base>::size)};

  static void read(Reader& reader, T& out) { read_record_as<Base>(reader, out, expected); }
  static void read_text(TextReader& reader, T& out) { read_record_text_as<Base>(reader, out, expected); }
  static void write(Writer& writer, const T& value) { write_value<Base>(writer, value); }
};

// ---- variant keys of the text

// The index of the key of `keys` that `key` is, or keys.size(): its length picks the few
// candidates, which are compared with it as words of the declared bytes.
template <const auto& keys>
std::size_t key_index(std::string_view key) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    std::size_t index = keys.size();
    static_cast<void>(((key.size() == keys[I].size() && scan::same_bytes(key.data(), keys[I].data(), keys[I].size()) &&
                        (index = I, true)) ||
                       ...));
    return index;
  }
  (std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(keys)>>>{});
}

// `{"key":` for key I of `keys`: how compact text opens that variant.
template <const auto& keys, std::size_t I>
inline constexpr auto variant_entry = entry_bytes<keys[I].size()>('{', keys[I]);

// The variant of an externally tagged value: its key inside an object (`bare` false, the
// colon read) or a bare string (`bare` true). Compact text that holds a declared key as it is
// is compared with each at once; any other text is read step by step.
template <const auto& keys>
std::size_t open_variant(TextReader& reader, bool& bare) {
  constexpr std::size_t size = std::tuple_size_v<std::remove_cvref_t<decltype(keys)>>;
  if (const bool quoted = reader.at('"'); quoted || reader.at('{')) {
    std::size_t index = size;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      static_cast<void>(((reader.take_variant(variant_entry<keys, I>, quoted) && (index = I, true)) || ...));
    }
    (std::make_index_sequence<size>{});
    if (index != size) {
      bare = quoted;
      return index;
    }
  }
  bare = !reader.open_variant();
  const std::string_view key = reader.variant_key();
  const std::size_t index = key_index<keys>(key);
  if (index == keys.size()) reader.refuse_variant(key, keys);
  if (!bare) reader.expect_colon();
  return index;
}

// ---- enumerations of unit variants over an enum class

template <class E>
struct UnitEnumCodec {
  static constexpr const auto& desc = description<E>;
  static constexpr auto keys = desc.keys;
  static_assert(std::ranges::all_of(keys, is_plain), "a declared name needs no escape");
  static void read(Reader& reader, E& out) { out = static_cast<E>(read_unit_enum(reader, desc.keys)); }
  // What read does through the visitor interfaces: a bare name, or {"NAME": null}.
  static void read_text(TextReader& reader, E& out) {
    bool bare = false;
    const std::size_t index = open_variant<keys>(reader, bare);
    reader.variant_unit(bare);
    if (!bare) reader.close_variant();
    out = static_cast<E>(index);
  }
  static void write(Writer& writer, E value) { writer.plain_string(desc.keys[static_cast<std::size_t>(value)]); }
};

// The JSON name of a unit enumerator.
template <class E>
requires std::is_enum_v<E>
constexpr std::string_view unit_key(E value) { return description<E>.keys[static_cast<std::size_t>(value)]; }

// ---- enumerations over std::variant

template <class... A>
std::variant<A...>& variant_base(std::variant<A...>& value);

template <class T>
using VariantBase = std::remove_reference_t<decltype(variant_base(std::declval<T&>()))>;

template <class T>
struct VariantCodec {
  static constexpr const auto& desc = description<T>;
  static constexpr std::size_t size = desc.variants.size();
  using Base = VariantBase<T>;
  static_assert(std::variant_size_v<Base> == size, "one variant per alternative of the std::variant");

  template <std::size_t I>
  using Alternative = std::variant_alternative_t<I, Base>;

  static constexpr std::array<std::string_view, size> keys = [] {
    std::array<std::string_view, size> keys{};
    for (std::size_t i = 0; i < size; ++i) keys[i] = desc.variants[i].key;
    return keys;
  }();

  static_assert(std::ranges::all_of(keys, is_plain) && is_plain(desc.tag) && is_plain(desc.content),
                "declared keys need no escape");

  static constexpr std::array<bool, size> unit = [] {
    std::array<bool, size> unit{};
    for (std::size_t i = 0; i < size; ++i) unit[i] = desc.variants[i].kind == VariantKind::unit;
    return unit;
  }();

  template <std::size_t I>
  static constexpr Variant variant = desc.variants[I];

  template <std::size_t I>
  static constexpr Expected variant_expected = [] {
    constexpr Variant v = variant<I>;
    if constexpr (v.kind == VariantKind::record) {
      return Expected{"struct variant ", desc.name, v.name, static_cast<int>(RecordCodec<Alternative<I>>::size)};
    } else if constexpr (v.kind == VariantKind::tuple) {
      return Expected{"tuple variant ", desc.name, v.name};
    } else if constexpr (v.kind == VariantKind::unit) {
      return Expected{"unit variant ", desc.name, v.name};
    } else {
      return Expected{};  // a newtype variant is named by its content's type
    }
  }();

  template <std::size_t I>
  static Alternative<I>& emplace(T& out) {
    constexpr VariantKind kind = variant<I>.kind;
    static_assert(kind == VariantKind::newtype || kind == VariantKind::record || std::is_empty_v<Alternative<I>>,
                  "a unit or tuple variant stands on an empty struct");
    return static_cast<Base&>(out).template emplace<I>();
  }

  // Externally tagged content.
  template <std::size_t I>
  static void read_external(T& out, VariantAccess& access) {
    auto& alternative = emplace<I>(out);
    constexpr VariantKind kind = variant<I>.kind;
    if constexpr (kind == VariantKind::unit) {
      access.unit();
    } else if constexpr (kind == VariantKind::newtype) {
      read_value(access.newtype(), alternative);
    } else if constexpr (kind == VariantKind::tuple) {
      NoElements none;
      access.tuple(variant_expected<I>, none);
    } else {
      RecordVisitor visitor(RecordCodec<Alternative<I>>::fields, &alternative, variant_expected<I>);
      access.record(variant_expected<I>, visitor);
    }
  }

  // The content of a variant standing as a whole value: the rest of an internally tagged
  // object, or the content entry of an adjacently tagged one.
  template <std::size_t I>
  static void read_whole(T& out, Reader& reader) {
    auto& alternative = emplace<I>(out);
    constexpr VariantKind kind = variant<I>.kind;
    if constexpr (kind == VariantKind::unit) {
      reader.read_unit(variant_expected<I>);
    } else if constexpr (kind == VariantKind::newtype) {
      read_value(reader, alternative);
    } else if constexpr (kind == VariantKind::tuple) {
      NoElements none;
      reader.read_seq(variant_expected<I>, none);
    } else {
      RecordCodec<Alternative<I>>::read_as(reader, alternative, variant_expected<I>);
    }
  }

  // The text path of read_external: the content after the key, inside an object or after a bare key.
  template <std::size_t I>
  static void read_external_text(T& out, TextReader& reader, bool bare) {
    auto& alternative = emplace<I>(out);
    constexpr VariantKind kind = variant<I>.kind;
    if constexpr (kind == VariantKind::unit) {
      reader.variant_unit(bare);
    } else if constexpr (kind == VariantKind::newtype) {
      if (bare) reader.refuse_bare("newtype variant");
      json::read_text(reader, alternative);
    } else if constexpr (kind == VariantKind::tuple) {
      if (bare) reader.refuse_bare("tuple variant");
      NoElements none;
      reader.read_seq(variant_expected<I>, none);
    } else {
      if (bare) reader.refuse_bare("struct variant");
      RecordCodec<Alternative<I>>::read_text_as(reader, alternative, variant_expected<I>);
    }
  }

  static void read_text(TextReader& reader, T& out) requires(desc.tagging == Tagging::external) {
    bool bare = false;
    const std::size_t index = open_variant<keys>(reader, bare);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      static_cast<void>(((index == I ? (read_external_text<I>(out, reader, bare), true) : false) || ...));
    }
    (std::make_index_sequence<size>{});
    if (!bare) reader.close_variant();
  }

  static constexpr std::array<void (*)(T&, VariantAccess&), size> external_readers =
      []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<void (*)(T&, VariantAccess&), size>{&read_external<I>...};
  }
  (std::make_index_sequence<size>{});

  static constexpr std::array<void (*)(T&, Reader&), size> whole_readers =
      []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<void (*)(T&, Reader&), size>{&read_whole<I>...};
  }
  (std::make_index_sequence<size>{});

  class External final : public EnumVisitor {
   public:
    explicit External(T& out) : out_(out) {}
    void visit_variant(std::size_t index, VariantAccess& access) override { external_readers[index](out_, access); }

   private:
    T& out_;
  };

  static void read(Reader& reader, T& out) {
    if constexpr (desc.tagging == Tagging::external) {
      External visitor(out);
      reader.read_enum(keys, visitor);
    } else if constexpr (desc.tagging == Tagging::internal) {
      static constexpr Expected expected{"internally tagged enum ", desc.name};
      const Tagged tagged = reader.read_tagged(desc.tag, expected, keys);
      ContentReader rest(tagged.rest);
      whole_readers[tagged.variant](out, rest);
    } else {
      static constexpr Expected expected{"adjacently tagged enum ", desc.name};
      static constexpr AdjacentForm form{desc.tag, desc.content, keys, unit};
      AdjacentVisitor visitor(form, expected, &out, [](void* target, std::size_t index, Reader& content) {
        whole_readers[index](*static_cast<T*>(target), content);
      });
      reader.read_struct(expected, visitor);
    }
  }

  template <std::size_t I>
  static void write_content(Writer& writer, const Alternative<I>& alternative) {
    constexpr VariantKind kind = variant<I>.kind;
    if constexpr (kind == VariantKind::newtype) {
      write_value(writer, alternative);
    } else if constexpr (kind == VariantKind::record) {
      RecordCodec<Alternative<I>>::write(writer, alternative);
    } else if constexpr (kind == VariantKind::tuple) {
      writer.begin_array();
      writer.end_array();
    } else {
      writer.null();
    }
  }

  template <std::size_t I>
  static void write_alternative(Writer& writer, const T& value) {
    const auto& alternative = std::get<I>(static_cast<const Base&>(value));
    constexpr Variant v = variant<I>;
    if constexpr (desc.tagging == Tagging::external && v.kind == VariantKind::unit) {
      writer.plain_string(v.key);
      return;
    }
    if constexpr (desc.tagging == Tagging::external) {
      constexpr auto& entry = variant_entry<keys, I>;  // the brace, the key and the colon at once
      writer.verbatim({entry.data(), entry.size()});
      write_content<I>(writer, alternative);
    } else if constexpr (desc.tagging == Tagging::internal) {
      static_assert(v.kind == VariantKind::record || v.kind == VariantKind::newtype,
                    "an internally tagged variant holds a record");
      writer.begin_object();
      writer.plain_key(desc.tag);
      writer.plain_string(v.key);
      RecordCodec<Alternative<I>>::write_fields(writer, alternative, false);
    } else {
      writer.begin_object();
      writer.plain_key(desc.tag);
      writer.plain_string(v.key);
      if constexpr (v.kind != VariantKind::unit) {
        writer.comma();
        writer.plain_key(desc.content);
        write_content<I>(writer, alternative);
      }
    }
    writer.end_object();
  }

  static void write(Writer& writer, const T& value) {
    static constexpr std::array<void (*)(Writer&, const T&), size> writers =
        []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<void (*)(Writer&, const T&), size>{&write_alternative<I>...};
    }
    (std::make_index_sequence<size>{});
    writers[value.index()](writer, value);
  }
};

// ---- untagged wrappers

template <class T>
struct UntaggedCodec {
  static constexpr const auto& desc = description<T>;

  static void read(Reader& reader, T& out) {
    Content content = reader.read_content();
    auto& known = out.*desc.known;
    try {
      ContentReader buffered = ContentReader::consuming(content);
      read_value(buffered, known.emplace());
      return;
    } catch (const Failure&) {
      known.reset();
    }
    if (desc.lenient || content.is_null()) return;
    throw Failure{"data did not match any variant of untagged enum " + std::string(desc.name)};
  }

  static void write(Writer& writer, const T& value) { write_value(writer, value.*desc.known); }
};

// ---- dispatch on the description

template <class T, class Description>
struct DescribedCodec;

template <class T, class... Fields>
struct DescribedCodec<T, Record<Fields...>> : RecordCodec<T> {};

template <class T, class Base>
struct DescribedCodec<T, SameRecord<Base>> : SameRecordCodec<T, Base> {};

template <class T, std::size_t N>
struct DescribedCodec<T, UnitEnum<N>> : UnitEnumCodec<T> {};

template <class T, std::size_t N>
struct DescribedCodec<T, Enum<N>> : VariantCodec<T> {};

template <class T, class Class, class Known>
struct DescribedCodec<T, Untagged<Class, Known>> : UntaggedCodec<T> {};

template <Described T>
struct Codec<T> : DescribedCodec<T, std::remove_cvref_t<decltype(description<T>)>> {};

}  // namespace tessel::json

// The lists of strings that most documents hold, compiled once (json.cpp).
TESSEL_JSON_COMPILED_CODEC(extern, std::vector<std::string>)
