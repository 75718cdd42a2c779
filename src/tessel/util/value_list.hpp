#pragma once

#include <cstddef>
#include <utility>

// A fixed list of values of different types, for the field tables of the describe()
// functions. It does what those tables need of std::tuple (get<I>, apply, size) at a small
// part of the cost: every header that declares a table builds its list type when it is
// parsed, and std::tuple's constructors make that most of a message header's compile time.
namespace tessel::util {

template <std::size_t I, class T>
struct ValueSlot {
  T value;
};

template <class Indices, class... T>
struct ValueListOf;

template <std::size_t... I, class... T>
struct ValueListOf<std::index_sequence<I...>, T...> : ValueSlot<I, T>... {
  static constexpr std::size_t size = sizeof...(T);

  constexpr explicit ValueListOf(const T&... values) : ValueSlot<I, T>{values}... {}
};

template <class... T>
using ValueList = ValueListOf<std::index_sequence_for<T...>, T...>;

// The value at index I.
template <std::size_t I, class T>
constexpr const T& get(const ValueSlot<I, T>& slot) {
  return slot.value;
}

// f(values...).
template <class F, std::size_t... I, class... T>
constexpr decltype(auto) apply(F&& f, const ValueListOf<std::index_sequence<I...>, T...>& list) {
  return std::forward<F>(f)(static_cast<const ValueSlot<I, T>&>(list).value...);
}

}  // namespace tessel::util
