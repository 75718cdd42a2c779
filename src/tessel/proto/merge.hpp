#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/proto/decode_error.hpp"
#include "tessel/proto/field_traits.hpp"
#include "tessel/proto/schema.hpp"
#include "tessel/proto/value_codec.hpp"
#include "tessel/proto/wire.hpp"
#include "tessel/util/value_list.hpp"

// Merge-decoding by a message's field table, shared by the two forms a message is decoded into: its own struct
// (codec.hpp) and its view in an arena (view_decode.hpp). The key loop, the wire-type checks, the recursion
// budget, the error path and the skipping of unknown fields are the same for both; the form gives what holds
// each field and the operations on the holders:
//
//   Form::Target<M>                          what a message is decoded into
//   form.field<I>(target, declaration)       what holds entry I of M's table
//   form.present(held)                       the value of an optional field, present from now on
//   form.append(held, in, key)               a new element of a repeated field, whose occurrence `key` is next
//   form.merge_entry(held, in, key, merge)   a new map entry: merge(key, value), then kept, the last of a key winning
//   form.select<I>(held)                     alternative I of a oneof's variant, made the one held and fresh
//   form.finish(target)                      after each occurrence of a message
namespace tessel::proto::detail {

template <class Form, class M>
using TargetOf = typename Form::template Target<M>;

// The failures of the loop, kept out of its way.
[[noreturn, gnu::cold]] void wire_type_mismatch(WireType found, WireType expected);
[[noreturn, gnu::cold]] void recursion_limit_reached();

// Runs `merge`; a failure coming out of it gets the entry (message, field) on its path. Inlined into the field's
// merge, so that a field costs no call of its own: the handler costs nothing until a failure passes through it.
template <class Merge>
[[gnu::always_inline]] inline void within_field(std::string_view message, std::string_view field, Merge&& merge) {
  try {
    merge();
  } catch (DecodeFailure& failure) {
    failure.path.push_back({message, field});
    throw;
  }
}

// Reads a varint length and hands the code of each key up to that many bytes (Reader::key_code) to `merge_code`, which
// merges the value and returns true where the code is a field's: its number with its wire type, which needs no check
// of its own. A key of no field's code is read again and checked, handed to `reject`, which fails where its number
// is a field's (of another wire type), and skipped.
template <class MergeCode, class Reject>
[[gnu::always_inline]] inline void merge_framed(Reader& in, int budget, MergeCode&& merge_code, Reject&& reject) {
  const std::uint64_t length = in.varint();
  if (length > in.remaining()) [[unlikely]]
    fail("buffer underflow");
  const char* end = in.position() + length;
  const char* outer = in.frame_end();
  in.set_frame_end(end);
  while (in.position() < end) {
    const char* at = in.position();
    if (merge_code(in.key_code())) continue;
    in.rewind(at);
    const Key key = in.key();
    reject(key);
    in.skip(key, budget);
  }
  if (in.position() != end) [[unlikely]]
    fail("delimited length exceeded");
  in.set_frame_end(outer);
}

// Stores a value read from the wire in what holds it. A string is made in the place of the held one, at the exact
// size of the bytes: in its own storage where they fit (15 bytes), which costs less than copying them into the held
// string or moving a new one in. Where the allocation fails, the held string is left empty.
[[gnu::always_inline]] inline void store(std::string& held, std::string_view bytes) {
  std::destroy_at(&held);
  try {
    std::construct_at(&held, bytes.data(), bytes.size());
  } catch (...) {
    std::construct_at(&held);
    throw;
  }
}

template <class T, class V>
void store(T& held, V value) {
  held = value;
}

template <Message M, class Form>
void merge_delimited(Form& form, TargetOf<Form, M>& target, Reader& in, int budget);

template <Message M, class Form>
[[gnu::always_inline]] inline void merge_message(Form& form, TargetOf<Form, M>& target, Reader& in, int budget);

// Whether a field's values are messages.
template <class Kind, class M, class T>
constexpr bool holds_messages(const Field<Kind, M, T>&) {
  return Message<FieldKind<Kind, M, T>>;
}
template <class Kind, class M, class Map>
constexpr bool holds_messages(const MapField<Kind, M, Map>&) {
  return Message<KindOf<Kind, typename MapTraits<Map>::Value>>;
}
template <class M, class V, class... Members>
constexpr bool holds_messages(const OneofField<M, V, Members...>&) {
  return [&]<std::size_t... J>(std::index_sequence<J...>) {
    return (Message<MemberKind<typename Members::Kind, V, J>> || ...);
  }
  (std::index_sequence_for<Members...>{});
}

// A message none of whose fields holds a message: merged in the loop of the message holding it, without a call.
template <class M>
inline constexpr bool is_leaf_message =
    util::apply([](const auto&... field) { return (!holds_messages(field) && ...); }, schema<M>.fields);

// Merges the next value, of kind Kind, into `held`. Each level of nesting takes one step of the budget.
template <class Kind, class Form, class Held>
[[gnu::always_inline]] inline void merge_value(Form& form, Held& held, Reader& in, int budget) {
  if constexpr (Message<Kind>) {
    if (budget == 0) [[unlikely]]
      recursion_limit_reached();
    if constexpr (is_leaf_message<Kind>) {
      merge_message<Kind>(form, held, in, budget - 1);
    } else {
      merge_delimited<Kind>(form, held, in, budget - 1);
    }
  } else {
    store(held, Codec<Kind>::read(in));
  }
}

// Each field's merge is inlined into its message's key loop; it returns false for a key code (Reader::key_code) that is
// not its own. The codes are constants of the field table, entry I of M's.

template <std::size_t I, class Form, class Kind, class M, class T>
[[gnu::always_inline]] inline bool merge_field(Form& form, const Field<Kind, M, T>& field, TargetOf<Form, M>& target,
                                               std::uint64_t code, Reader& in, int budget) {
  using K = FieldKind<Kind, M, T>;
  static constexpr Key key{util::get<I>(schema<M>.fields).number, Codec<K>::wire};
  if (code != key_of(key.number, key.type)) return false;
  static_assert(Holder<T>::shape != Shape::singular || !Message<typename Holder<T>::Element>,
                "a message field has presence: hold it in std::optional");
  static_assert(Holder<T>::shape != Shape::repeated || Codec<K>::wire == WireType::LengthDelimited,
                "repeated fields of numbers (packed) are not supported");
  within_field(schema<M>.name, field.name, [&] [[gnu::always_inline]] {
    auto& held = form.template field<I>(target, field);
    if constexpr (Holder<T>::shape == Shape::singular) {
      merge_value<K>(form, held, in, budget);
    } else if constexpr (Holder<T>::shape == Shape::optional) {
      merge_value<K>(form, form.present(held), in, budget);
    } else {
      merge_value<K>(form, form.append(held, in, key), in, budget);
    }
  });
  return true;
}

// A map entry is a message with the key as field 1 and the value as field 2, each left out at its default.
template <std::size_t I, class Form, class Kind, class M, class Map>
[[gnu::always_inline]] inline bool merge_field(Form& form, const MapField<Kind, M, Map>& field,
                                               TargetOf<Form, M>& target, std::uint64_t code, Reader& in, int budget) {
  static constexpr Key key{util::get<I>(schema<M>.fields).number, WireType::LengthDelimited};
  if (code != key_of(key.number, key.type)) return false;
  using K = KindOf<Kind, typename MapTraits<Map>::Value>;
  within_field(schema<M>.name, field.name, [&] [[gnu::always_inline]] {
    if (budget == 0) [[unlikely]]
      recursion_limit_reached();
    form.merge_entry(form.template field<I>(target, field), in, key, [&](auto& entry_key, auto& entry_value) {
      merge_framed(
          in, budget - 1,
          [&](std::uint64_t inner) {
            if (inner == key_of(1, WireType::LengthDelimited)) {
              merge_value<String>(form, entry_key, in, budget - 1);
            } else if (inner == key_of(2, Codec<K>::wire)) {
              merge_value<K>(form, entry_value, in, budget - 1);
            } else {
              return false;
            }
            return true;
          },
          [](Key inner) {
            if (inner.number == 1) wire_type_mismatch(inner.type, WireType::LengthDelimited);
            if (inner.number == 2) wire_type_mismatch(inner.type, Codec<K>::wire);
          });
    });
  });
  return true;
}

// A member read while another is held replaces it; the same member merges. A failed merge fails the whole
// decode, so the member is read in place.
template <std::size_t I, class Form, class M, class V, class... Members>
[[gnu::always_inline]] inline bool merge_field(Form& form, const OneofField<M, V, Members...>& field,
                                               TargetOf<Form, M>& target, std::uint64_t code, Reader& in, int budget) {
  return [&]<std::size_t... J> [[gnu::always_inline]] (std::index_sequence<J...>) {
    const auto merge_member = [&]<std::size_t N> [[gnu::always_inline]] (std::integral_constant<std::size_t, N>) {
      constexpr auto& member = util::get<N>(util::get<I>(schema<M>.fields).members);
      using K = MemberKind<typename std::remove_cvref_t<decltype(member)>::Kind, V, N>;
      if (code != key_of(member.number, Codec<K>::wire)) return false;
      within_field(schema<M>.name, field.name, [&] [[gnu::always_inline]] {
        auto& held = form.template field<I>(target, field);
        if (held.index() != N + 1) form.template select<N + 1>(held);
        merge_value<K>(form, std::get<N + 1>(held), in, budget);
      });
      return true;
    };
    return (merge_member(std::integral_constant<std::size_t, J>{}) || ...);
  }
  (std::index_sequence_for<Members...>{});
}

// A key of `number`, a number of `field`, whose wire type is not `wire` fails, with the field on its path.
inline void reject_number(std::string_view message, std::string_view field, std::uint32_t number, WireType wire,
                          Key key) {
  if (key.number == number) within_field(message, field, [&] { wire_type_mismatch(key.type, wire); });
}
template <class Kind, class M, class T>
void reject_in_field(std::string_view message, const Field<Kind, M, T>& field, Key key) {
  reject_number(message, field.name, field.number, Codec<FieldKind<Kind, M, T>>::wire, key);
}
template <class Kind, class M, class Map>
void reject_in_field(std::string_view message, const MapField<Kind, M, Map>& field, Key key) {
  reject_number(message, field.name, field.number, WireType::LengthDelimited, key);
}
template <class M, class V, class... Members>
void reject_in_field(std::string_view message, const OneofField<M, V, Members...>& field, Key key) {
  [&]<std::size_t... J>(std::index_sequence<J...>) {
    (reject_number(message, field.name, util::get<J>(field.members).number,
                   Codec<MemberKind<typename Members::Kind, V, J>>::wire, key),
     ...);
  }
  (std::index_sequence_for<Members...>{});
}

// A key of M's loop that no field's code matched: read and checked, failing where its number is a field's.
template <Message M>
[[gnu::noinline]] void reject_key(Key key) {
  util::apply([&](const auto&... field) { (reject_in_field(schema<M>.name, field, key), ...); }, schema<M>.fields);
}

template <Message M, class Form>
void merge_message(Form& form, TargetOf<Form, M>& target, Reader& in, int budget) {
  constexpr auto& fields = schema<M>.fields;
  merge_framed(
      in, budget,
      [&](std::uint64_t code) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
          return (merge_field<I>(form, util::get<I>(fields), target, code, in, budget) || ...);
        }
        (std::make_index_sequence<fields.size>{});
      },
      reject_key<M>);
  form.template finish<M>(target);
}

template <Message M, class Form>
void merge_delimited(Form& form, TargetOf<Form, M>& target, Reader& in, int budget) {
  merge_message<M>(form, target, in, budget);
}

// Decodes one length-delimited message from the start of `bytes` into `target`, with the whole budget; a failure
// becomes a DecodeError.
template <Message M, class Form>
void decode_whole(Form& form, TargetOf<Form, M>& target, std::string_view bytes) {
  Reader in(bytes);
  try {
    merge_delimited<M>(form, target, in, top_level_budget);
  } catch (DecodeFailure& failure) {
    throw DecodeError(std::move(failure.description), std::move(failure.path));
  }
}

}  // namespace tessel::proto::detail
