#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/proto/schema.hpp"
#include "tessel/proto/view.hpp"
#include "tessel/util/value_list.hpp"

// Equality of a view with a message, field by field from the table: true exactly when the message that an owning
// decode of the view's input makes equals `message` (operator==): lists and map entries in order, an absent
// message field unlike a present empty one, a oneof equal only holding the same member, NaN unlike itself.
// Two views are equal exactly when the messages of their inputs' owning decodes are.
namespace tessel::proto {

template <Message M>
bool equal(const View<M>& view, const M& message);

template <Message M>
bool equal(const View<M>& view, const View<M>& other);

namespace detail {

template <class T>
constexpr bool is_view = false;

template <Message M>
constexpr bool is_view<View<M>> = true;

template <class V, class T>
bool equal_value(const V& view, const T& value) {
  if constexpr (Message<T> || is_view<T>) {
    return equal(view, value);
  } else {
    return view == value;
  }
}

template <class V, class W>
bool equal_value(const MapEntry<V>& entry, const MapEntry<W>& other) {
  return entry.key == other.key && equal_value(entry.value, other.value);
}

template <class V, class T>
bool equal_held(const V& view, const T& held) {
  return equal_value(view, held);
}

template <Message T>
bool equal_held(View<T>* view, const std::optional<T>& held) {
  return view == nullptr ? !held : held && equal(*view, *held);
}

template <Message T>
bool equal_held(View<T>* view, View<T>* other) {
  return view == nullptr ? other == nullptr : other != nullptr && equal(*view, *other);
}

template <class V, class T>
bool equal_held(const std::optional<V>& view, const std::optional<T>& held) {
  return view ? held && equal_value(*view, *held) : !held;
}

template <class V, class T, class A>
bool equal_held(const Repeated<V>& view, const std::vector<T, A>& held) {
  if (view.size != held.size()) return false;
  for (std::size_t i = 0; i < view.size; ++i) {
    if (!equal_value(view[i], held[i])) return false;
  }
  return true;
}

template <class V, class W>
bool equal_held(const Repeated<V>& view, const Repeated<W>& other) {
  if (view.size != other.size) return false;
  for (std::size_t i = 0; i < view.size; ++i) {
    if (!equal_value(view[i], other[i])) return false;
  }
  return true;
}

template <class V, class T, class C, class A>
bool equal_held(const Repeated<MapEntry<V>>& view, const std::map<std::string, T, C, A>& held) {
  if (view.size != held.size()) return false;
  std::size_t i = 0;
  for (const auto& [key, value] : held) {
    if (view[i].key != key || !equal_value(view[i].value, value)) return false;
    ++i;
  }
  return true;
}

template <class... V, class... T>
bool equal_held(const std::variant<V...>& view, const std::variant<T...>& held) {
  if (view.index() != held.index()) return false;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return ((view.index() == I && equal_value(std::get<I>(view), std::get<I>(held))) || ...);
  }
  (std::index_sequence_for<V...>{});
}

}  // namespace detail

template <Message M>
bool equal(const View<M>& view, const M& message) {
  constexpr auto& fields = schema<M>.fields;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (detail::equal_held(view_field<I>(view), message.*util::get<I>(fields).member) && ...);
  }
  (std::make_index_sequence<fields.size>{});
}

template <Message M>
bool equal(const View<M>& view, const View<M>& other) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (detail::equal_held(view_field<I>(view), view_field<I>(other)) && ...);
  }
  (std::make_index_sequence<schema<M>.fields.size>{});
}

}  // namespace tessel::proto
