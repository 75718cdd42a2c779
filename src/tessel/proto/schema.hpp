#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/util/value_list.hpp"

// The declarations that describe a message to the codec: one field table per message,
// found through describe(Of<Message>) by argument-dependent lookup. See README.md.
namespace tessel::proto {

// The tag type through which describe() is looked up.
template <class T>
struct Of {};

// Value kinds that a C++ type does not tell: both are held as std::string.
struct String {};  // UTF-8, checked on decoding, shown quoted
struct Bytes {};   // raw bytes, shown as a list of decimal numbers

// The kind of a member declared without one: its own C++ type.
struct Deduced {};

// A oneof: a member index of 0 means that no member is set.
template <class... Members>
using Oneof = std::variant<std::monostate, Members...>;

// A field holding member `member` of type T: the value itself (implicit presence: not
// written at its default), std::optional of it (written whenever present) or std::vector
// of it (one occurrence per element). Its values are encoded as Kind.
template <class Kind, class M, class T>
struct Field {
  std::uint32_t number;
  std::string_view name;
  T M::*member;
};

// A map field: entries with the key as field 1 and the value as field 2, written in key
// order; values are encoded as Kind.
template <class Kind, class M, class Map>
struct MapField {
  std::uint32_t number;
  std::string_view name;
  Map M::*member;
};

template <class K>
struct Member {
  using Kind = K;
  std::uint32_t number;
  std::string_view name;
};

// A oneof field: the members, in the order of the variant's alternatives after
// std::monostate.
template <class M, class V, class... Members>
struct OneofField {
  std::string_view name;
  V M::*member;
  util::ValueList<Members...> members;
};

template <class... Fields>
struct MessageSchema {
  std::string_view name;
  util::ValueList<Fields...> fields;
};

template <class E, std::size_t N>
struct EnumSchema {
  std::array<std::pair<E, std::string_view>, N> values;
};

// Declaration helpers, used inside describe().

template <class... Fields>
constexpr MessageSchema<Fields...> message(std::string_view name, Fields... fields) {
  return {name, util::ValueList<Fields...>(fields...)};
}

// A field whose kind is the C++ type of its values: bool, the integer types, float, an
// enumeration or a message.
template <class M, class T>
constexpr Field<Deduced, M, T> field(std::uint32_t number, std::string_view name, T M::*member) {
  return {number, name, member};
}

template <class M, class T>
constexpr Field<String, M, T> string(std::uint32_t number, std::string_view name, T M::*member) {
  return {number, name, member};
}

template <class M, class T>
constexpr Field<Bytes, M, T> bytes(std::uint32_t number, std::string_view name, T M::*member) {
  return {number, name, member};
}

// A map from string keys; the value kind is given for string values (map<String>).
template <class Kind = Deduced, class M, class Map>
constexpr MapField<Kind, M, Map> map(std::uint32_t number, std::string_view name, Map M::*member) {
  return {number, name, member};
}

template <class Kind = Deduced>
constexpr Member<Kind> member(std::uint32_t number, std::string_view name) {
  return {number, name};
}

template <class M, class V, class... Members>
constexpr OneofField<M, V, Members...> oneof(std::string_view name, V M::*member, Members... members) {
  static_assert(sizeof...(Members) + 1 == std::variant_size_v<V>, "one member per alternative of the variant");
  return {name, member, util::ValueList<Members...>(members...)};
}

template <class E, std::size_t N>
constexpr EnumSchema<E, N> enumeration(const std::pair<E, std::string_view> (&values)[N]) {
  EnumSchema<E, N> schema{};
  for (std::size_t i = 0; i < N; ++i) schema.values[i] = values[i];
  return schema;
}

// Message and enumeration traits.

template <class T>
concept Message = std::is_class_v<T> && requires {
  describe(Of<T>{}).fields;
};

template <class T>
concept Enumeration = std::is_enum_v<T> && requires {
  describe(Of<T>{}).values;
};

template <Message M>
inline constexpr auto schema = describe(Of<M>{});

namespace detail {

template <class Kind, class M, class T, class Held>
constexpr std::uint32_t number_if_holds(const Field<Kind, M, T>& field, Held M::*member) {
  if constexpr (std::is_same_v<T, Held>) {
    return field.member == member ? field.number : 0;
  } else {
    return 0;
  }
}
template <class Kind, class M, class Map, class Held>
constexpr std::uint32_t number_if_holds(const MapField<Kind, M, Map>& field, Held M::*member) {
  if constexpr (std::is_same_v<Map, Held>) {
    return field.member == member ? field.number : 0;
  } else {
    return 0;
  }
}
template <class M, class V, class... Members, class Held>
constexpr std::uint32_t number_if_holds(const OneofField<M, V, Members...>&, Held M::*) {
  return 0;
}

// Whether a table's field is a oneof held in a member of type V.
template <class Field, class V>
inline constexpr bool is_oneof_in = false;
template <class M, class V, class... Members>
inline constexpr bool is_oneof_in<OneofField<M, V, Members...>, V> = true;

// The numbers of the oneof's members, by alternative, when it is the one held in `member`.
template <class V, class M, class Field, std::size_t N>
constexpr void add_member_numbers(const Field& field, V M::*member, std::array<std::uint32_t, N>& numbers) {
  if constexpr (is_oneof_in<Field, V>) {
    if (field.member != member) return;
    util::apply(
        [&](const auto&... declared) {
          std::size_t alternative = 1;
          ((numbers[alternative++] = declared.number), ...);
        },
        field.members);
  }
}

template <class Pointer>
struct MemberOwner;
template <class Held, class Owner>
struct MemberOwner<Held Owner::*> {
  using type = Owner;
  using held = Held;
};

template <auto member>
consteval std::uint32_t field_number() {
  using Owner = typename MemberOwner<decltype(member)>::type;
  constexpr std::uint32_t number = util::apply(
      [](const auto&... field) { return (0u + ... + number_if_holds(field, member)); }, describe(Of<Owner>{}).fields);
  static_assert(number != 0, "no field of the table holds this member");
  return number;
}

template <auto member>
consteval auto oneof_member_numbers() {
  using Owner = typename MemberOwner<decltype(member)>::type;
  using V = typename MemberOwner<decltype(member)>::held;
  std::array<std::uint32_t, std::variant_size_v<V>> numbers{};
  util::apply([&](const auto&... field) { (add_member_numbers<V>(field, member, numbers), ...); },
              describe(Of<Owner>{}).fields);
  return numbers;
}

template <class V, class Alternative>
consteval std::size_t alternative_index() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    std::size_t found = 0;
    ((std::is_same_v<std::variant_alternative_t<I, V>, Alternative> ? (found = I, 0) : 0), ...);
    return found;
  }
  (std::make_index_sequence<std::variant_size_v<V>>{});
}

}  // namespace detail

// The number of the field of a message's table that holds `member` (&M::name), for the few writers that write a
// message's bytes without walking its table: they take their numbers from the table, so each stands in one place.
template <auto member>
inline constexpr std::uint32_t number_of = detail::field_number<member>();

// The member numbers of the oneof `member` by the index of the alternative it holds, 0 for alternative 0 ("not
// set"), and the number of the member that holds the type Alternative.
template <auto member>
inline constexpr auto member_numbers_of = detail::oneof_member_numbers<member>();
template <auto member, class Alternative>
inline constexpr std::uint32_t member_number_of = [] {
  using V = typename detail::MemberOwner<decltype(member)>::held;
  constexpr std::uint32_t number = member_numbers_of<member>[detail::alternative_index<V, Alternative>()];
  static_assert(number != 0, "the oneof has no member of this type");
  return number;
}();

template <Enumeration E>
constexpr std::string_view enum_name(E value) {
  for (const auto& [known, name] : describe(Of<E>{}).values) {
    if (known == value) return name;
  }
  return {};
}

}  // namespace tessel::proto
