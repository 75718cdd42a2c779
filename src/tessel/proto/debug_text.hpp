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
#include "tessel/proto/view.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/util/value_list.hpp"

// The debug text of messages: each message as its name and its fields in table order,
// strings quoted, bytes as lists of decimal numbers, enumerations by name, absent
// values as None and present ones as Some(...), a oneof as Some(Member(value)). A view
// (view.hpp) writes as the message it was decoded from.
namespace tessel::proto {
namespace detail {

template <class Kind>
struct DebugValue;

template <>
struct DebugValue<String> {
  static void write(DebugWriter& out, std::string_view value) { out.quoted(value); }
};

template <>
struct DebugValue<Bytes> {
  static void write(DebugWriter& out, std::string_view value) { out.byte_list(value); }
};

inline void write_decimal(DebugWriter& out, const fmt::format_int& digits) { out.text({digits.data(), digits.size()}); }

template <class T>
requires std::is_integral_v<T>
struct DebugValue<T> {
  static void write(DebugWriter& out, T value) {
    if constexpr (std::is_same_v<T, bool>) {
      out.text(value ? "true" : "false");
    } else if constexpr (std::is_signed_v<T>) {
      write_decimal(out, fmt::format_int(static_cast<long long>(value)));
    } else {
      write_decimal(out, fmt::format_int(static_cast<unsigned long long>(value)));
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
      write_decimal(out, fmt::format_int(static_cast<std::int32_t>(value)));
    } else {
      out.text(name);
    }
  }
};

// `source` is the message M or a view of it.
template <Message M, class Source>
void write_message(DebugWriter& out, const Source& source);

template <Message M>
struct DebugValue<M> {
  static void write(DebugWriter& out, const M& message) { write_message<M>(out, message); }
  static void write(DebugWriter& out, const View<M>& view) { write_message<M>(out, view); }
};

// `held` is what a message holds in a member of type T, or what its view holds for that member.
template <class Kind, class T, class Held>
void write_held(DebugWriter& out, const Held& held) {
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

template <class Kind, class M, class T, class Held>
void write_field(DebugWriter& out, const Field<Kind, M, T>&, const Held& held) {
  write_held<Kind, T>(out, held);
}

template <class Kind, class M, class Map, class Held>
void write_field(DebugWriter& out, const MapField<Kind, M, Map>&, const Held& held) {
  auto map = out.open_map();
  for (const auto& [key, value] : held) {
    out.entry(map);
    out.quoted(key);
    out.text(": ");
    DebugValue<KindOf<Kind, typename MapTraits<Map>::Value>>::write(out, value);
  }
  out.close(map);
}

// A oneof that holds a member, as Some(Member(value)): `write_value` gets the member's kind and index
// (std::type_identity<Kind>, std::integral_constant<std::size_t, J>) and writes its value.
template <class M, class V, class... Members, class Held, class WriteValue>
void write_member(DebugWriter& out, const OneofField<M, V, Members...>& field, const Held& held,
                  const WriteValue& write_value) {
  auto some = out.open_tuple("Some");
  out.entry(some);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    const auto write_named = [&]<std::size_t J>(std::integral_constant<std::size_t, J> index) {
      const auto& member = util::get<J>(field.members);
      auto named = out.open_tuple(member.name);
      out.entry(named);
      write_value(std::type_identity<MemberKind<typename std::remove_cvref_t<decltype(member)>::Kind, V, J>>{}, index);
      out.close(named);
    };
    ((held.index() == I + 1 ? (write_named(std::integral_constant<std::size_t, I>{}), 0) : 0), ...);
  }
  (std::index_sequence_for<Members...>{});
  out.close(some);
}

template <class M, class V, class... Members, class Held>
void write_field(DebugWriter& out, const OneofField<M, V, Members...>& field, const Held& held) {
  if (held.index() == 0) return out.text("None");
  write_member(out, field, held,
               [&]<class Kind, std::size_t J>(std::type_identity<Kind>, std::integral_constant<std::size_t, J>) {
                 DebugValue<Kind>::write(out, std::get<J + 1>(held));
               });
}

template <std::size_t I, Message M>
const auto& held_member(const M& message) {
  return message.*util::get<I>(schema<M>.fields).member;
}

template <std::size_t I, Message M>
const auto& held_member(const View<M>& view) {
  return view_field<I>(view);
}

template <Message M, class Source>
void write_message(DebugWriter& out, const Source& source) {
  constexpr auto& table = schema<M>;
  auto record = out.open_struct(table.name);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((out.field(record, util::get<I>(table.fields).name),
      detail::write_field(out, util::get<I>(table.fields), held_member<I>(source))),
     ...);
  }
  (std::make_index_sequence<table.fields.size>{});
  out.close(record);
}

// What debug_text() accepts: messages, lists of them and tuples (pairs) of those.
template <class T>
struct Debug {
  static void write(DebugWriter& out, const T& message) { DebugValue<T>::write(out, message); }
};

template <Message M>
struct Debug<View<M>> {
  static void write(DebugWriter& out, const View<M>& view) { write_message<M>(out, view); }
};

template <class T>
struct Debug<const T*> {
  static void write(DebugWriter& out, const T* value) { Debug<T>::write(out, *value); }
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

// The limit of a writer of a text that is cut after its first MiB: a few bytes past it, so that the cut can back up to
// a character boundary.
inline constexpr std::size_t bounded_writer_limit = util::quoted_text_reach;

// Cuts the part [start, end) of `text` after its first MiB, with "... (N bytes more)" in place of what is cut off: N
// counts it and the `dropped` bytes that were not kept.
inline void cut_bounded_text(std::string& text, std::size_t start, std::size_t end, std::size_t dropped) {
  util::CutText cut = util::cut_text(std::string_view(text).substr(start, end - start));
  cut.more += dropped;
  const std::size_t head_end = start + cut.head.size();
  text.replace(head_end, end - head_end, util::more_marker(cut));
}

// Takes the text of `out`, a writer with that limit, into `text`, its part after the first `start` bytes cut as
// cut_bounded_text cuts it.
inline void end_bounded_text(std::string& text, std::size_t start, DebugWriter& out) {
  const std::size_t dropped = out.dropped();
  text = out.take();
  cut_bounded_text(text, start, text.size(), dropped);
}

// Appends the text to `text`, cut after its first MiB, with "... (N bytes more)".
template <class T>
void append_bounded_debug_text(std::string& text, const T& value, DebugWriter::Layout layout) {
  const std::size_t start = text.size();
  DebugWriter out(layout, bounded_writer_limit, std::move(text));
  Debug<T>::write(out, value);
  end_bounded_text(text, start, out);
}

}  // namespace detail

// The compact debug text, on one line. `value` is a message or a view, a std::vector of those
// (or of pointers to them) or a std::pair / std::tuple (for example std::tie(room, commits)) of
// those.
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
  std::string text;
  detail::append_bounded_debug_text(text, value, DebugWriter::Layout::compact);
  return text;
}

template <class T>
std::string bounded_pretty_debug_text(const T& value) {
  std::string text;
  detail::append_bounded_debug_text(text, value, DebugWriter::Layout::pretty);
  return text;
}

// The same appended to `text`.
template <class T>
void append_bounded_debug_text(std::string& text, const T& value) {
  detail::append_bounded_debug_text(text, value, DebugWriter::Layout::compact);
}

}  // namespace tessel::proto
