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

template <Enumeration E>
constexpr std::string_view enum_name(E value) {
  for (const auto& [known, name] : describe(Of<E>{}).values) {
    if (known == value) return name;
  }
  return {};
}

}  // namespace tessel::proto
