#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tessel/proto/debug_writer.hpp"
#include "tessel/proto/field_traits.hpp"
#include "tessel/proto/schema.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/util/value_list.hpp"

// The debug text of messages: each message as its name and its fields in table order,
// strings quoted, bytes as lists of decimal numbers, enumerations by name, absent
// values as None and present ones as Some(...), a oneof as Some(Member(value)).
namespace tessel::proto {
namespace detail {

template <class Kind>
struct DebugValue;

template <>
struct DebugValue<String> {
  static void write(DebugWriter& out, const std::string& value) { out.quoted(value); }
};

template <>
struct DebugValue<Bytes> {
  static void write(DebugWriter& out, const std::string& value) { out.byte_list(value); }
};

template <class T>
requires std::is_integral_v<T>
struct DebugValue<T> {
  static void write(DebugWriter& out, T value) {
    if constexpr (std::is_same_v<T, bool>) {
      out.text(value ? "true" : "false");
    } else {
      out.text(fmt::format("{}", value));
    }
  }
};

template <>
struct DebugValue<float> {
  // The shortest text that reads back as the same float; whole numbers keep ".0".
  static void write(DebugWriter& out, float value) {
    if (std::isnan(value)) return out.text("NaN");
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eni") == std::string::npos) text += ".0";
    out.text(text);
  }
};

template <Enumeration E>
struct DebugValue<E> {
  static void write(DebugWriter& out, E value) {
    const std::string_view name = enum_name(value);
    if (name.empty()) {
      out.text(fmt::format("{}", static_cast<std::int32_t>(value)));
    } else {
      out.text(name);
    }
  }
};

template <Message M>
void write_message(DebugWriter& out, const M& message);

template <Message M>
struct DebugValue<M> {
  static void write(DebugWriter& out, const M& message) { write_message(out, message); }
};

template <class Kind, class T>
void write_held(DebugWriter& out, const T& held) {
  using Element = typename Holder<T>::Element;
  using Value = DebugValue<KindOf<Kind, Element>>;
  if constexpr (Holder<T>::shape == Shape::singular) {
    Value::write(out, held);
  } else if constexpr (Holder<T>::shape == Shape::optional) {
    if (!held) return out.text("None");
    auto some = out.open_tuple("Some");
    out.entry(some);
    Value::write(out, *held);
    out.close(some);
  } else {
    auto list = out.open_list();
    for (const auto& element : held) {
      out.entry(list);
      Value::write(out, element);
    }
    out.close(list);
  }
}

template <class Kind, class M, class T>
void write_field(DebugWriter& out, const Field<Kind, M, T>& field, const M& message) {
  write_held<Kind>(out, message.*field.member);
}

template <class Kind, class M, class Map>
void write_field(DebugWriter& out, const MapField<Kind, M, Map>& field, const M& message) {
  auto map = out.open_map();
  for (const auto& [key, value] : message.*field.member) {
    out.entry(map);
    out.quoted(key);
    out.text(": ");
    DebugValue<KindOf<Kind, typename MapTraits<Map>::Value>>::write(out, value);
  }
  out.close(map);
}

template <class M, class V, class... Members>
void write_field(DebugWriter& out, const OneofField<M, V, Members...>& field, const M& message) {
  const V& held = message.*field.member;
  if (held.index() == 0) return out.text("None");
  auto some = out.open_tuple("Some");
  out.entry(some);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    const auto write_member = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
      const auto& member = util::get<J>(field.members);
      auto named = out.open_tuple(member.name);
      out.entry(named);
      DebugValue<MemberKind<typename std::remove_cvref_t<decltype(member)>::Kind, V, J>>::write(out,
                                                                                                std::get<J + 1>(held));
      out.close(named);
    };
    ((held.index() == I + 1 ? (write_member(std::integral_constant<std::size_t, I>{}), 0) : 0), ...);
  }
  (std::index_sequence_for<Members...>{});
  out.close(some);
}

template <Message M>
void write_message(DebugWriter& out, const M& message) {
  constexpr auto& table = schema<M>;
  auto record = out.open_struct(table.name);
  util::apply(
      [&](const auto&... field) { ((out.field(record, field.name), detail::write_field(out, field, message)), ...); },
      table.fields);
  out.close(record);
}

// What debug_text() accepts: messages, lists of them and tuples (pairs) of those.
template <class T>
struct Debug {
  static void write(DebugWriter& out, const T& message) { DebugValue<T>::write(out, message); }
};

template <class T, class A>
struct Debug<std::vector<T, A>> {
  static void write(DebugWriter& out, const std::vector<T, A>& values) {
    auto list = out.open_list();
    for (const T& value : values) {
      out.entry(list);
      Debug<T>::write(out, value);
    }
    out.close(list);
  }
};

template <template <class...> class Tuple, class... T>
requires std::is_same_v<Tuple<T...>, std::tuple<T...>> || std::is_same_v<Tuple<T...>, std::pair<T...>>
struct Debug<Tuple<T...>> {
  static void write(DebugWriter& out, const Tuple<T...>& values) {
    auto tuple = out.open_tuple("");
    std::apply(
        [&](const auto&... value) {
          ((out.entry(tuple), Debug<std::remove_cvref_t<decltype(value)>>::write(out, value)), ...);
        },
        values);
    out.close(tuple);
  }
};

template <class T>
std::string debug_text(const T& value, DebugWriter::Layout layout) {
  DebugWriter out(layout);
  Debug<T>::write(out, value);
  return out.take();
}

// The text cut after its first MiB, with "... (N bytes more)"; what is past the cut is
// counted, not kept.
template <class T>
std::string bounded_debug_text(const T& value, DebugWriter::Layout layout) {
  // A few bytes past the limit, so that the cut can back up to a character boundary.
  DebugWriter out(layout, util::quoted_text_limit + 4);
  Debug<T>::write(out, value);
  const std::size_t dropped = out.dropped();
  const std::string text = out.take();
  util::CutText cut = util::cut_text(text);
  cut.more += dropped;
  return std::string(cut.head) + util::more_marker(cut);
}

}  // namespace detail

// The compact debug text, on one line. `value` is a message, a std::vector of messages or
// a std::pair / std::tuple (for example std::tie(room, commits)) of those.
template <class T>
std::string debug_text(const T& value) {
  return detail::debug_text(value, DebugWriter::Layout::compact);
}

// The pretty debug text: the same on lines indented by four spaces per level.
template <class T>
std::string pretty_debug_text(const T& value) {
  return detail::debug_text(value, DebugWriter::Layout::pretty);
}

// The two texts as an error quotes them: cut after their first MiB (util::bounded).
template <class T>
std::string bounded_debug_text(const T& value) {
  return detail::bounded_debug_text(value, DebugWriter::Layout::compact);
}

template <class T>
std::string bounded_pretty_debug_text(const T& value) {
  return detail::bounded_debug_text(value, DebugWriter::Layout::pretty);
}

}  // namespace tessel::proto
