#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/proto/arena.hpp"
#include "tessel/proto/decode_error.hpp"
#include "tessel/proto/merge.hpp"
#include "tessel/proto/schema.hpp"
#include "tessel/proto/view.hpp"
#include "tessel/proto/wire.hpp"

// Decoding a message into its view (view.hpp): everything it holds goes into one arena, and its strings and
// bytes are views into the input, which must outlive it. It fails exactly where decode_length_delimited fails,
// with the same DecodeError.
namespace tessel::proto {
namespace detail {

// The map entries in key order, each key once: the last entry of a key wins. Encoders write the entries in key
// order, which needs only the check.
template <class V>
void settle(Repeated<MapEntry<V>>& entries) {
  const auto by_key = [](const MapEntry<V>& a, const MapEntry<V>& b) { return a.key < b.key; };
  MapEntry<V>* begin = entries.begin();
  MapEntry<V>* end = entries.end();
  if (std::adjacent_find(begin, end, [&](const auto& a, const auto& b) { return !by_key(a, b); }) == end) return;
  std::stable_sort(begin, end, by_key);
  // Of each run of one key, the last is kept, in the place of the first.
  MapEntry<V>* kept = begin;
  for (MapEntry<V>* entry = begin; entry != end; ++entry) {
    if (entry + 1 != end && entry[1].key == entry->key) continue;
    *kept++ = *entry;
  }
  entries.size = static_cast<std::size_t>(kept - begin);
}

template <class Field>
inline constexpr bool is_map_field = false;
template <class Kind, class M, class Map>
inline constexpr bool is_map_field<MapField<Kind, M, Map>> = true;

// Whether decoding into a view of type T makes nothing in the arena: it holds no array and no pointer.
template <class T>
inline constexpr bool makes_nothing = true;
template <class T>
inline constexpr bool makes_nothing<Repeated<T>> = false;
template <class T>
inline constexpr bool makes_nothing<T*> = false;
template <class T>
inline constexpr bool makes_nothing<std::optional<T>> = makes_nothing<T>;
template <class... T>
inline constexpr bool makes_nothing<std::variant<T...>> = (makes_nothing<T> && ...);
template <class V>
inline constexpr bool makes_nothing<MapEntry<V>> = makes_nothing<V>;
template <Message M>
inline constexpr bool makes_nothing<View<M>> = []<std::size_t... I>(std::index_sequence<I...>) {
  return (makes_nothing<std::remove_cvref_t<decltype(view_field<I>(std::declval<const View<M>&>()))>> && ...);
}
(std::make_index_sequence<schema<M>.fields.size>{});

// The decode into views in an arena.
struct Viewed {
  Arena& arena;

  template <Message M>
  using Target = View<M>;

  template <std::size_t I, class M, class Declaration>
  static auto& field(View<M>& view, const Declaration&) {
    return view_field<I>(view);
  }
  template <class T>
  static T& present(std::optional<T>& held) {
    if (!held) held.emplace();
    return *held;
  }
  template <Message M>
  View<M>& present(View<M>*& held) {
    if (held == nullptr) held = arena.make<View<M>>();
    return *held;
  }
  // Each element is made as a copy of a blank one when it is appended, not when its array's room is made: a large
  // array made blank at once would leave the cache before its elements are read into it.
  template <class T>
  T& append(Repeated<T>& held, Reader&, Key) {
    if (held.size == held.capacity) [[unlikely]]
      grow(held);
    static constexpr T blank{};
    return *std::construct_at(held.data + held.size++, blank);
  }
  template <class V, class Merge>
  void merge_entry(Repeated<MapEntry<V>>& held, Reader& in, Key key, Merge&& merge) {
    MapEntry<V>& entry = append(held, in, key);
    merge(entry.key, entry.value);
  }
  // A copy of a blank view, which compiles to plain stores (as in Arena::make_array).
  template <std::size_t I, class V>
  static void select(V& held) {
    static constexpr std::variant_alternative_t<I, V> blank{};
    held.template emplace<I>(blank);
  }
  template <Message M>
  static void finish(View<M>& view) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { (settle_field<I>(view), ...); }
    (std::make_index_sequence<schema<M>.fields.size>{});
  }

 private:
  // An array grows in place while it is the last thing made in its lane, twice as large each time, so that a run of
  // elements needs no counting. Elements that make things in the arena (arrays, messages held by pointer) have their
  // array in a lane of its own, where what they make does not come after it. An array that cannot grow in place (its
  // block is full, or a later run of the same field) moves to one that holds its elements too.
  template <class T>
  [[gnu::noinline]] void grow(Repeated<T>& held) {
    constexpr Arena::Lane lane = makes_nothing<T> ? Arena::Lane::objects : Arena::Lane::arrays;
    std::size_t capacity = held.size == 0 ? first_capacity : 2 * held.size;
    if (held.size == 0 || !arena.grow_in_place(held.data, held.capacity, capacity, lane)) {
      // A long run of large elements outgrows block after block: moved with room for four times its elements, it
      // moves at every other doubling, and the copies it leaves behind take a third of its room, not all of it.
      if (lane == Arena::Lane::arrays) capacity *= 2;
      T* data = arena.make_room<T>(capacity, lane);
      if (held.size != 0) std::memcpy(static_cast<void*>(data), held.data, held.size * sizeof(T));
      held.data = data;
    }
    held.capacity = capacity;
  }
  static constexpr std::size_t first_capacity = 4;

  template <std::size_t I, Message M>
  static void settle_field(View<M>& view) {
    if constexpr (is_map_field<std::remove_cvref_t<decltype(util::get<I>(schema<M>.fields))>>) {
      settle(view_field<I>(view));
    }
  }
};

}  // namespace detail

// Decodes one length-delimited message from the start of `bytes` into a view in `arena`; whatever follows it is
// not read. The view holds views into `bytes`. Throws DecodeError.
template <Message M>
const View<M>& decode_view(std::string_view bytes, Arena& arena) {
  View<M>& view = *arena.make<View<M>>();
  detail::Viewed form{arena};
  detail::decode_whole<M>(form, view, bytes);
  return view;
}

}  // namespace tessel::proto
