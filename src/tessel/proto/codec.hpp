#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/proto/decode_error.hpp"
#include "tessel/proto/field_traits.hpp"
#include "tessel/proto/merge.hpp"
#include "tessel/proto/schema.hpp"
#include "tessel/proto/value_codec.hpp"
#include "tessel/proto/wire.hpp"
#include "tessel/util/value_list.hpp"

// The generic codec: encoded length, body writing and merge-decoding (merge.hpp, into the
// message structs) of every message declared by a field table (schema.hpp), and the entry
// points built on them. Bodies are
// written back to front (wire.hpp): fields in descending write order, each value before
// its key, so that every length is the distance just written and none is computed twice.
namespace tessel::proto {
namespace detail {

constexpr std::size_t key_size(std::uint32_t number, WireType type) { return varint_size(key_of(number, type)); }

// Plain fields.

template <class Kind, class M, class T>
constexpr std::uint32_t write_position(const Field<Kind, M, T>& field) {
  return field.number;
}

template <class Kind, class M, class T>
std::size_t field_length(const Field<Kind, M, T>& field, const M& message) {
  using C = Codec<FieldKind<Kind, M, T>>;
  const T& held = message.*field.member;
  const std::size_t key = key_size(field.number, C::wire);
  if constexpr (Holder<T>::shape == Shape::singular) {
    return C::is_default(held) ? 0 : key + C::size(held);
  } else if constexpr (Holder<T>::shape == Shape::optional) {
    return held ? key + C::size(*held) : 0;
  } else {
    std::size_t length = key * held.size();
    for (const auto& element : held) length += C::size(element);
    return length;
  }
}

template <class Kind, class M, class T>
char* write_field_before(char* end, const Field<Kind, M, T>& field, const M& message) {
  using C = Codec<FieldKind<Kind, M, T>>;
  const T& held = message.*field.member;
  const std::uint64_t key = key_of(field.number, C::wire);
  if constexpr (Holder<T>::shape == Shape::singular) {
    if (!C::is_default(held)) end = write_varint_before(C::write_before(end, held), key);
  } else if constexpr (Holder<T>::shape == Shape::optional) {
    if (held) end = write_varint_before(C::write_before(end, *held), key);
  } else {
    for (auto element = held.rbegin(); element != held.rend(); ++element) {
      end = write_varint_before(C::write_before(end, *element), key);
    }
  }
  return end;
}

// Map fields: one entry message per key, key as field 1 and value as field 2, each
// left out at its default.

template <class Kind, class M, class Map>
constexpr std::uint32_t write_position(const MapField<Kind, M, Map>& field) {
  return field.number;
}

template <class Kind, class Map>
using MapValueCodec = Codec<KindOf<Kind, typename MapTraits<Map>::Value>>;

template <class C, class V>
std::size_t map_entry_length(const std::string& key, const V& value) {
  return (key.empty() ? 0 : 1 + Codec<String>::size(key)) + (C::is_default(value) ? 0 : 1 + C::size(value));
}

template <class Kind, class M, class Map>
std::size_t field_length(const MapField<Kind, M, Map>& field, const M& message) {
  using C = MapValueCodec<Kind, Map>;
  std::size_t length = 0;
  for (const auto& [key, value] : message.*field.member) {
    const std::size_t entry = map_entry_length<C>(key, value);
    length += key_size(field.number, WireType::LengthDelimited) + varint_size(entry) + entry;
  }
  return length;
}

template <class Kind, class M, class Map>
char* write_field_before(char* end, const MapField<Kind, M, Map>& field, const M& message) {
  using C = MapValueCodec<Kind, Map>;
  const Map& entries = message.*field.member;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const auto& [key, value] = *entry;
    char* start = end;
    if (!C::is_default(value)) start = write_varint_before(C::write_before(start, value), key_of(2, C::wire));
    if (!key.empty()) {
      start = write_varint_before(Codec<String>::write_before(start, key), key_of(1, WireType::LengthDelimited));
    }
    start = write_varint_before(start, static_cast<std::size_t>(end - start));
    end = write_varint_before(start, key_of(field.number, WireType::LengthDelimited));
  }
  return end;
}

// Oneof fields: written at the place of their lowest member number, whichever member
// is set.

template <class M, class V, class... Members>
constexpr std::uint32_t write_position(const OneofField<M, V, Members...>& field) {
  return util::apply([](const auto&... member) { return std::min({member.number...}); }, field.members);
}

// Calls visit(member declaration, index constant) for the member that `held` holds.
template <class M, class V, class... Members, class Visit>
void visit_set_member(const OneofField<M, V, Members...>& field, std::size_t held, Visit&& visit) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((held == I + 1 ? (visit(util::get<I>(field.members), std::integral_constant<std::size_t, I>{}), 0) : 0), ...);
  }
  (std::index_sequence_for<Members...>{});
}

template <class M, class V, class... Members>
std::size_t field_length(const OneofField<M, V, Members...>& field, const M& message) {
  const V& held = message.*field.member;
  std::size_t length = 0;
  visit_set_member(field, held.index(),
                   [&]<class Kind, std::size_t I>(const Member<Kind>& member, std::integral_constant<std::size_t, I>) {
                     using C = Codec<MemberKind<Kind, V, I>>;
                     length = key_size(member.number, C::wire) + C::size(std::get<I + 1>(held));
                   });
  return length;
}

template <class M, class V, class... Members>
char* write_field_before(char* end, const OneofField<M, V, Members...>& field, const M& message) {
  const V& held = message.*field.member;
  visit_set_member(field, held.index(),
                   [&]<class Kind, std::size_t I>(const Member<Kind>& member, std::integral_constant<std::size_t, I>) {
                     using C = Codec<MemberKind<Kind, V, I>>;
                     end = write_varint_before(C::write_before(end, std::get<I + 1>(held)),
                                               key_of(member.number, C::wire));
                   });
  return end;
}

// Messages.

// The indices of a table's fields in the order they are written: ascending number, a
// oneof at its lowest member number.
template <std::size_t... I, class... Fields>
constexpr std::array<std::size_t, sizeof...(Fields)> write_order(
    const util::ValueListOf<std::index_sequence<I...>, Fields...>& fields) {
  const std::array<std::uint32_t, sizeof...(Fields)> positions = util::apply(
      [](const auto&... field) { return std::array<std::uint32_t, sizeof...(Fields)>{write_position(field)...}; },
      fields);
  std::array<std::size_t, sizeof...(Fields)> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
  return order;
}

template <Message M>
inline constexpr auto field_order = write_order(schema<M>.fields);

// Writes the body of `message` so that it ends at `end`; returns its start.
template <Message M>
char* write_body_before(char* end, const M& message) {
  constexpr auto& fields = schema<M>.fields;
  constexpr std::size_t count = fields.size;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((end = write_field_before(end, util::get<field_order<M>[count - 1 - I]>(fields), message)), ...);
  }
  (std::make_index_sequence<count>{});
  return end;
}

// The decode into the message structs themselves.
struct Owned {
  template <Message M>
  using Target = M;

  template <std::size_t I, class M, class Declaration>
  static auto& field(M& message, const Declaration& declaration) {
    return message.*declaration.member;
  }
  template <class T>
  static T& present(std::optional<T>& held) {
    if (!held) held.emplace();
    return *held;
  }
  // The elements of a run are counted once, so that the vector is allocated once.
  template <class T, class A>
  static T& append(std::vector<T, A>& held, Reader& in, Key key) {
    if (held.empty()) held.reserve(in.count_run(key));
    return held.emplace_back();
  }
  template <class Map, class Merge>
  static void merge_entry(Map& held, Reader&, Key, Merge&& merge) {
    std::string key;
    typename Map::mapped_type value{};
    merge(key, value);
    held.insert_or_assign(std::move(key), std::move(value));
  }
  template <std::size_t I, class V>
  static void select(V& held) {
    held.template emplace<I>();
  }
  template <Message M>
  static void finish(M&) {}
};

}  // namespace detail

// The exact length of the plain encoding (the body) of `message`.
template <Message M>
std::size_t encoded_length(const M& message) {
  return util::apply(
      [&](const auto&... field) { return (std::size_t{0} + ... + detail::field_length(field, message)); },
      schema<M>.fields);
}

// The plain encoding: the body alone (what a commit's history pin hashes).
template <Message M>
std::string encode(const M& message) {
  const std::size_t length = encoded_length(message);
  std::string out;
  out.resize_and_overwrite(length, [&](char* data, std::size_t) {
    detail::write_body_before(data + length, message);
    return length;
  });
  return out;
}

// The length-delimited framing: the varint of the body length, then the body.
template <Message M>
std::string encode_length_delimited(const M& message) {
  const std::size_t length = encoded_length(message);
  const std::size_t total = varint_size(length) + length;
  std::string out;
  out.resize_and_overwrite(total, [&](char* data, std::size_t) {
    write_varint(data, length);
    detail::write_body_before(data + total, message);
    return total;
  });
  return out;
}

// The body of a length-delimited encoding that encode_length_delimited made: what follows its length.
inline std::string_view delimited_body(std::string_view encoded) {
  Reader in(encoded);
  const std::uint64_t length = in.varint();
  return encoded.substr(encoded.size() - length);
}

// Decodes one length-delimited message from the start of `bytes`; whatever follows it
// is not read. Throws DecodeError.
template <Message M>
M decode_length_delimited(std::string_view bytes) {
  M message{};
  detail::Owned form;
  detail::decode_whole<M>(form, message, bytes);
  return message;
}

}  // namespace tessel::proto
