#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/proto/debug_text.hpp"
#include "tessel/proto/debug_writer.hpp"
#include "tessel/proto/field_traits.hpp"
#include "tessel/proto/schema.hpp"
#include "tessel/proto/view.hpp"
#include "tessel/util/bounded_text.hpp"
#include "tessel/util/value_list.hpp"

// The compact debug texts of two values of one type, as an error that quotes both writes them: the first is written
// whole while the two are walked side by side, and the second is the first with the spans where they differ replaced
// by the second's own texts of those parts, so that what they share is copied, not written again.
namespace tessel::proto {
namespace detail {

// Where the texts of two values differ: the spans of the first text, in order, and the second's texts of them, one
// after the other in `others`. Positions count the whole texts, with what their writers drop past the limit.
struct TextDifferences {
  struct Span {
    std::size_t begin;
    std::size_t end;
    std::size_t others_end;  // where the second's text of the span ends in `others`
  };
  std::vector<Span> spans;
  // Cut as the second text is: what it drops is past the second text's cut too.
  DebugWriter others{DebugWriter::Layout::compact, bounded_writer_limit};
};

// Writes `value` with `write` and records it as a span that the same write of `other` replaces.
template <class T, class Write>
void write_differing(DebugWriter& out, TextDifferences& differences, const T& value, const T& other, Write&& write) {
  const std::size_t begin = out.length();
  write(out, value);
  write(differences.others, other);
  differences.spans.push_back({begin, out.length(), differences.others.length()});
}

template <Message M>
void write_message_pair(DebugWriter& out, TextDifferences& differences, const View<M>& view, const View<M>& other);

// One value of kind Kind (a message's view or a scalar, string or bytes), and the same value of the other side.
template <class Kind, class Value>
void write_value_pair(DebugWriter& out, TextDifferences& differences, const Value& value, const Value& other) {
  if constexpr (Message<Kind>) {
    write_message_pair<Kind>(out, differences, value, other);
  } else if (value == other) {
    DebugValue<Kind>::write(out, value);
  } else {
    write_differing(out, differences, value, other,
                    [](DebugWriter& to, const Value& side) { DebugValue<Kind>::write(to, side); });
  }
}

template <class Kind, class T, class Held>
void write_held_pair(DebugWriter& out, TextDifferences& differences, const Held& held, const Held& other) {
  using Element = typename Holder<T>::Element;
  using ValueKind = KindOf<Kind, Element>;
  const auto write_alone = [](DebugWriter& to, const Held& side) { write_held<Kind, T>(to, side); };
  if constexpr (Holder<T>::shape == Shape::singular) {
    write_value_pair<ValueKind>(out, differences, held, other);
  } else if constexpr (Holder<T>::shape == Shape::optional) {
    if (!held != !other) return write_differing(out, differences, held, other, write_alone);
    if (!held) return out.text("None");
    auto some = out.open_tuple("Some");
    out.entry(some);
    write_value_pair<ValueKind>(out, differences, *held, *other);
    out.close(some);
  } else {
    if (held.size != other.size) return write_differing(out, differences, held, other, write_alone);
    auto list = out.open_list();
    for (std::size_t i = 0; i < held.size; ++i) {
      out.entry(list);
      write_value_pair<ValueKind>(out, differences, held[i], other[i]);
    }
    out.close(list);
  }
}

template <class Kind, class M, class T, class Held>
void write_field_pair(DebugWriter& out, TextDifferences& differences, const Field<Kind, M, T>&, const Held& held,
                      const Held& other) {
  write_held_pair<Kind, T>(out, differences, held, other);
}

template <class Kind, class M, class Map, class Held>
void write_field_pair(DebugWriter& out, TextDifferences& differences, const MapField<Kind, M, Map>& field,
                      const Held& held, const Held& other) {
  if (held.size != other.size) {
    return write_differing(out, differences, held, other,
                           [&](DebugWriter& to, const Held& side) { write_field(to, field, side); });
  }
  auto map = out.open_map();
  for (std::size_t i = 0; i < held.size; ++i) {
    out.entry(map);
    write_value_pair<String>(out, differences, held[i].key, other[i].key);
    out.text(": ");
    write_value_pair<KindOf<Kind, typename MapTraits<Map>::Value>>(out, differences, held[i].value, other[i].value);
  }
  out.close(map);
}

template <class M, class V, class... Members, class Held>
void write_field_pair(DebugWriter& out, TextDifferences& differences, const OneofField<M, V, Members...>& field,
                      const Held& held, const Held& other) {
  if (held.index() != other.index() || held.index() == 0) {
    if (held.index() == other.index()) return out.text("None");
    return write_differing(out, differences, held, other,
                           [&](DebugWriter& to, const Held& side) { write_field(to, field, side); });
  }
  write_member(out, field, held,
               [&]<class Kind, std::size_t J>(std::type_identity<Kind>, std::integral_constant<std::size_t, J>) {
                 write_value_pair<Kind>(out, differences, std::get<J + 1>(held), std::get<J + 1>(other));
               });
}

template <Message M>
void write_message_pair(DebugWriter& out, TextDifferences& differences, const View<M>& view, const View<M>& other) {
  constexpr auto& table = schema<M>;
  auto record = out.open_struct(table.name);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((out.field(record, util::get<I>(table.fields).name),
      write_field_pair(out, differences, util::get<I>(table.fields), view_field<I>(view), view_field<I>(other))),
     ...);
  }
  (std::make_index_sequence<table.fields.size>{});
  out.close(record);
}

// What append_bounded_debug_texts() accepts: views, lists of them (or of pointers to them) and tuples of those.
template <class T>
struct DebugPair;

template <Message M>
struct DebugPair<View<M>> {
  static void write(DebugWriter& out, TextDifferences& differences, const View<M>& view, const View<M>& other) {
    write_message_pair<M>(out, differences, view, other);
  }
};

template <class T>
struct DebugPair<const T*> {
  static void write(DebugWriter& out, TextDifferences& differences, const T* value, const T* other) {
    DebugPair<T>::write(out, differences, *value, *other);
  }
};

template <class T, class A>
struct DebugPair<std::vector<T, A>> {
  static void write(DebugWriter& out, TextDifferences& differences, const std::vector<T, A>& values,
                    const std::vector<T, A>& others) {
    if (values.size() != others.size()) {
      return write_differing(out, differences, values, others, [](DebugWriter& to, const std::vector<T, A>& side) {
        Debug<std::vector<T, A>>::write(to, side);
      });
    }
    auto list = out.open_list();
    for (std::size_t i = 0; i < values.size(); ++i) {
      out.entry(list);
      DebugPair<T>::write(out, differences, values[i], others[i]);
    }
    out.close(list);
  }
};

template <class... T>
struct DebugPair<std::tuple<T...>> {
  static void write(DebugWriter& out, TextDifferences& differences, const std::tuple<T...>& values,
                    const std::tuple<T...>& others) {
    auto tuple = out.open_tuple("");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((out.entry(tuple),
        DebugPair<std::remove_cvref_t<T>>::write(out, differences, std::get<I>(values), std::get<I>(others))),
       ...);
    }
    (std::index_sequence_for<T...>{});
    out.close(tuple);
  }
};

}  // namespace detail

// Appends the compact debug texts of `value` and of `other` to `text` with `between` between them, each as
// append_bounded_debug_text appends it (cut after its first MiB). Where the second text's head needs a part of the
// first's or of its differences that was cut off, the second is written on its own.
template <class T>
void append_bounded_debug_texts(std::string& text, const T& value, std::string_view between, const T& other) {
  const std::size_t start = text.size();
  detail::TextDifferences differences;
  DebugWriter first(DebugWriter::Layout::compact, detail::bounded_writer_limit, std::move(text));
  detail::DebugPair<T>::write(first, differences, value, other);
  const std::size_t end = first.length();
  const std::size_t first_dropped = first.dropped();
  text = first.take();
  const std::size_t first_kept = text.size();
  const std::string others = differences.others.take();
  // The second text is made of pieces: parts of the first, and the second's texts of the spans. Its writer keeps the
  // first bytes of those pieces and counts the rest, and the bytes it keeps must be there.
  std::size_t made = 0;
  const auto kept = [&](std::size_t begin, std::size_t piece_end, std::size_t there) {
    const std::size_t needed =
        std::min(piece_end - begin, detail::bounded_writer_limit - std::min(made, detail::bounded_writer_limit));
    made += piece_end - begin;
    return needed == 0 || begin + needed <= there;
  };
  bool made_of_pieces = true;
  std::size_t at = start;
  std::size_t others_at = 0;
  for (const detail::TextDifferences::Span& span : differences.spans) {
    made_of_pieces =
        made_of_pieces && kept(at, span.begin, first_kept) && kept(others_at, span.others_end, others.size());
    at = span.end;
    others_at = span.others_end;
  }
  if (!(made_of_pieces && kept(at, end, first_kept))) {
    detail::cut_bounded_text(text, start, first_kept, first_dropped);
    text += between;
    return detail::append_bounded_debug_text(text, other, DebugWriter::Layout::compact);
  }
  text += between;
  const std::size_t second_start = text.size();
  DebugWriter second(DebugWriter::Layout::compact, detail::bounded_writer_limit, std::move(text));
  at = start;
  others_at = 0;
  for (const detail::TextDifferences::Span& span : differences.spans) {
    second.repeat(at, span.begin);
    const std::string_view piece =
        std::string_view(others).substr(std::min(others_at, others.size()), span.others_end - others_at);
    second.text(piece);
    second.drop(span.others_end - others_at - piece.size());
    at = span.end;
    others_at = span.others_end;
  }
  second.repeat(at, end);
  detail::end_bounded_text(text, second_start, second);
  // The first text is cut last: the second is made from all that the first's writer kept.
  detail::cut_bounded_text(text, start, first_kept, first_dropped);
}

}  // namespace tessel::proto
