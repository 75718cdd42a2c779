#pragma once

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "tessel/proto/schema.hpp"

// How a field holds its values (the value itself, std::optional, std::vector) and the
// kind its values are encoded as. Shared by the codec and the debug text.
namespace tessel::proto::detail {

enum class Shape { singular, optional, repeated };

template <class T>
struct Holder {
  using Element = T;
  static constexpr Shape shape = Shape::singular;
};

template <class T>
struct Holder<std::optional<T>> {
  using Element = T;
  static constexpr Shape shape = Shape::optional;
};

template <class T, class A>
struct Holder<std::vector<T, A>> {
  using Element = T;
  static constexpr Shape shape = Shape::repeated;
};

// The kind of values of type T declared as Kind: T itself unless given.
template <class Kind, class T>
using KindOf = std::conditional_t<std::is_same_v<Kind, Deduced>, T, Kind>;

template <class Kind, class M, class T>
using FieldKind = KindOf<Kind, typename Holder<T>::Element>;

template <class Map>
struct MapTraits;

template <class V, class C, class A>
struct MapTraits<std::map<std::string, V, C, A>> {
  using Value = V;
};

// The kind of the alternative that a oneof member holds (alternative I + 1 of V).
template <class Kind, class V, std::size_t I>
using MemberKind = KindOf<Kind, std::variant_alternative_t<I + 1, V>>;

template <class T>
inline constexpr bool is_string_kind = std::is_same_v<T, String> || std::is_same_v<T, Bytes>;

}  // namespace tessel::proto::detail
