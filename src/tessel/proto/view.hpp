#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/proto/field_traits.hpp"
#include "tessel/proto/schema.hpp"
#include "tessel/util/value_list.hpp"

// The view form of a message, derived from its field table: what a decode into an arena makes (view_decode.hpp).
// Scalars are held as they are, strings and bytes as views into the decoded input, message fields as pointers
// into the arena (null when absent), repeated fields as arrays in the arena, a oneof as a variant of views and a
// map as its entries in key order. A view holds nothing that needs freeing: the arena and the input keep it.
namespace tessel::proto {

template <Message M>
struct View;

// The elements of a repeated field, in an array of the arena with room for `capacity`.
template <class T>
struct Repeated {
  T* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;

  T* begin() const { return data; }
  T* end() const { return data + size; }
  T& operator[](std::size_t i) const { return data[i]; }
};

template <class V>
struct MapEntry {
  std::string_view key;
  V value;
};

namespace detail {

// The view of one value of kind Kind held as Element.
template <class Kind, class Element>
struct ValueView {
  using type = Element;
};
template <class Element>
struct ValueView<String, Element> {
  using type = std::string_view;
};
template <class Element>
struct ValueView<Bytes, Element> {
  using type = std::string_view;
};
template <Message Element>
struct ValueView<Element, Element> {
  using type = View<Element>;
};

template <class Kind, class Element>
using ValueViewOf = typename ValueView<KindOf<Kind, Element>, Element>::type;

// What a field of the table is held as in the view, by the shape of its holder.
template <Shape shape, class Value, class Element>
struct HeldView {
  using type = Value;
};
template <class Value, class Element>
struct HeldView<Shape::repeated, Value, Element> {
  using type = Repeated<Value>;
};
template <class Value, class Element>
struct HeldView<Shape::optional, Value, Element> {
  using type = std::optional<Value>;
};
template <class Value, Message Element>
struct HeldView<Shape::optional, Value, Element> {
  using type = View<Element>*;
};

template <class Field>
struct FieldView;

template <class Kind, class M, class T>
struct FieldView<Field<Kind, M, T>> {
  using Element = typename Holder<T>::Element;
  using type = typename HeldView<Holder<T>::shape, ValueViewOf<Kind, Element>, Element>::type;
};

template <class Kind, class M, class Map>
struct FieldView<MapField<Kind, M, Map>> {
  using Value = typename MapTraits<Map>::Value;
  using type = Repeated<MapEntry<ValueViewOf<Kind, Value>>>;
};

template <class M, class V, class... Members>
struct FieldView<OneofField<M, V, Members...>> {
  template <std::size_t... I>
  static auto alternatives(std::index_sequence<I...>)
      -> std::variant<std::monostate, ValueViewOf<typename Members::Kind, std::variant_alternative_t<I + 1, V>>...>;
  using type = decltype(alternatives(std::index_sequence_for<Members...>{}));
};

template <class Fields>
struct FieldViews;

template <std::size_t... I, class... Fields>
struct FieldViews<util::ValueListOf<std::index_sequence<I...>, Fields...>>
    : util::ValueSlot<I, typename FieldView<Fields>::type>... {};

}  // namespace detail

// One slot per entry of the message's field table, in table order (view_field gets one).
template <Message M>
struct View : detail::FieldViews<std::remove_cvref_t<decltype(schema<M>.fields)>> {};

// What the view holds for entry I of the field table of its message.
template <std::size_t I, class T>
T& view_field(util::ValueSlot<I, T>& slot) {
  return slot.value;
}

template <std::size_t I, class T>
const T& view_field(const util::ValueSlot<I, T>& slot) {
  return slot.value;
}

}  // namespace tessel::proto
