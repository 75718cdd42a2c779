#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "tessel/proto/decode_error.hpp"
#include "tessel/proto/field_traits.hpp"
#include "tessel/proto/schema.hpp"
#include "tessel/proto/value_codec.hpp"
#include "tessel/proto/wire.hpp"
#include "tessel/util/value_list.hpp"

// The generic codec: encoded length, body writing and merge-decoding of every message
// declared by a field table (schema.hpp), and the entry points built on them. Bodies are
// written back to front (wire.hpp): fields in descending write order, each value before
// its key, so that every length is the distance just written and none is computed twice.
namespace tessel::proto {
namespace detail {

constexpr std::size_t key_size(std::uint32_t number, WireType type) { return varint_size(key_of(number, type)); }

inline void expect_wire_type(WireType found, WireType expected) {
  if (found != expected) {
    fail(fmt::format("invalid wire type: {} (expected {})", wire_type_name(found), wire_type_name(expected)));
  }
}

// Runs `merge`; a failure coming out of it gets the entry (message, field) on its path. Inlined into the field's
// merge, so that a field costs no call of its own: the handler costs nothing until a failure passes through it.
template <class Merge>
[[gnu::always_inline]] inline void within_field(std::string_view message, std::string_view field, Merge&& merge) {
  try {
    merge();
  } catch (DecodeFailure& failure) {
    failure.path.push_back({message, field});
    throw;
  }
}

// Reads a varint length and hands each key up to that many bytes to `merge_key`, which
// returns false for field numbers it does not know; those are skipped.
template <class MergeKey>
void merge_framed(Reader& in, int budget, MergeKey&& merge_key) {
  const std::uint64_t length = in.varint();
  if (length > in.remaining()) fail("buffer underflow");
  const char* end = in.position() + length;
  const char* outer = in.frame_end();
  in.set_frame_end(end);
  while (in.position() < end) {
    const Key key = in.key();
    if (!merge_key(key)) in.skip(key, budget);
  }
  if (in.position() != end) fail("delimited length exceeded");
  in.set_frame_end(outer);
}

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

template <class Kind, class M, class T>
bool merge_field(const Field<Kind, M, T>& field, M& message, Key key, Reader& in, int budget) {
  if (key.number != field.number) return false;
  using C = Codec<FieldKind<Kind, M, T>>;
  static_assert(Holder<T>::shape != Shape::singular || !Message<typename Holder<T>::Element>,
                "a message field has presence: hold it in std::optional");
  static_assert(Holder<T>::shape != Shape::repeated || C::wire == WireType::LengthDelimited,
                "repeated fields of numbers (packed) are not supported");
  within_field(schema<M>.name, field.name, [&] {
    expect_wire_type(key.type, C::wire);
    T& held = message.*field.member;
    if constexpr (Holder<T>::shape == Shape::singular) {
      C::merge(in, held, budget);
    } else if constexpr (Holder<T>::shape == Shape::optional) {
      if (!held) held.emplace();
      C::merge(in, *held, budget);
    } else {
      // The elements of a run are counted once, so that the vector is allocated once.
      if (held.empty()) held.reserve(in.count_run(key));
      C::merge(in, held.emplace_back(), budget);
    }
  });
  return true;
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

template <class Kind, class M, class Map>
bool merge_field(const MapField<Kind, M, Map>& field, M& message, Key key, Reader& in, int budget) {
  if (key.number != field.number) return false;
  using C = MapValueCodec<Kind, Map>;
  within_field(schema<M>.name, field.name, [&] {
    expect_wire_type(key.type, WireType::LengthDelimited);
    if (budget == 0) fail("recursion limit reached");
    std::string entry_key;
    typename C::Value entry_value{};
    merge_framed(in, budget - 1, [&](Key inner) {
      if (inner.number == 1) {
        expect_wire_type(inner.type, WireType::LengthDelimited);
        Codec<String>::merge(in, entry_key, budget - 1);
      } else if (inner.number == 2) {
        expect_wire_type(inner.type, C::wire);
        C::merge(in, entry_value, budget - 1);
      } else {
        return false;
      }
      return true;
    });
    (message.*field.member).insert_or_assign(std::move(entry_key), std::move(entry_value));
  });
  return true;
}

// Oneof fields: written at the place of their lowest member number, whichever member
// is set; a member read while another is held replaces it, the same member merges.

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

template <class M, class V, class... Members>
bool merge_field(const OneofField<M, V, Members...>& field, M& message, Key key, Reader& in, int budget) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    const auto merge_member = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
      const auto& member = util::get<J>(field.members);
      if (member.number != key.number) return false;
      using C = Codec<MemberKind<typename std::remove_cvref_t<decltype(member)>::Kind, V, J>>;
      within_field(schema<M>.name, field.name, [&] {
        expect_wire_type(key.type, C::wire);
        // A failed merge fails the whole decode, so the member is read in place.
        V& held = message.*field.member;
        if (held.index() != J + 1) held.template emplace<J + 1>();
        C::merge(in, std::get<J + 1>(held), budget);
      });
      return true;
    };
    return (merge_member(std::integral_constant<std::size_t, I>{}) || ...);
  }
  (std::index_sequence_for<Members...>{});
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

template <Message M>
void merge_delimited(M& message, Reader& in, int budget) {
  merge_framed(in, budget, [&](Key key) {
    return util::apply([&](const auto&... field) { return (merge_field(field, message, key, in, budget) || ...); },
                       schema<M>.fields);
  });
}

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
  Reader in(bytes);
  try {
    detail::merge_delimited(message, in, top_level_budget);
  } catch (detail::DecodeFailure& failure) {
    throw DecodeError(std::move(failure.description), std::move(failure.path));
  }
  return message;
}

}  // namespace tessel::proto
