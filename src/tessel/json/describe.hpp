#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

#include "tessel/util/value_list.hpp"

// The declaration syntax of JSON document types (see README.md). Next to each type, in its
// own namespace, one function tells the generic reader and writer how the type looks:
//
//   constexpr auto describe(json::Type<EnclaveSpecificationV0>) {
//     using T = EnclaveSpecificationV0;
//     return json::record("EnclaveSpecificationV0",
//                         json::field("id", &T::id),
//                         json::field("attestationProtoBase64", &T::attestation_proto_base64),
//                         json::field("workerProtocol", &T::worker_protocol));
//   }
namespace tessel::json {

// The argument through which `describe` is found for a type.
template <class T>
struct Type {};

struct FieldOptions {
  // A left-out key keeps the member as the record was constructed (its initializer).
  bool defaulted = false;
  // A std::optional member that is absent is not written at all (instead of null).
  bool omit_if_absent = false;
};
inline constexpr FieldOptions defaulted{.defaulted = true};
inline constexpr FieldOptions omit_if_absent{.omit_if_absent = true};

template <class Class, class Member>
struct Field {
  std::string_view key;
  Member Class::*member;
  FieldOptions options;
};

// A field of a record: its JSON key and its member. A std::optional member may be null or
// left out and is written as null; any other member is required unless `defaulted`.
template <class Class, class Member>
constexpr Field<Class, Member> field(std::string_view key, Member Class::*member, FieldOptions options = {}) {
  return {key, member, options};
}

template <class... Fields>
struct Record {
  std::string_view name;
  util::ValueList<Fields...> fields;
};

// A record: the type name of failure texts ("struct Name") and its fields in declaration
// order, which is the writing order and the order of the array form.
template <class... Fields>
constexpr Record<Fields...> record(std::string_view name, Fields... fields) {
  return {name, util::ValueList<Fields...>(fields...)};
}

template <class Base>
struct SameRecord {
  std::string_view name;
};

// A record derived from the described record Base, with Base's fields and JSON form, named `name`
// in failure texts ("struct Name"): it reads and writes through Base's code, which the records of
// versions with the same fields then share.
template <class Base>
constexpr SameRecord<Base> same_record_as(std::string_view name) {
  return {name};
}

template <std::size_t N>
struct UnitEnum {
  std::string_view name;
  std::array<std::string_view, N> keys;
};

// An enum class whose enumerators 0, 1, ... carry no content, with their JSON names in that
// order: written as the bare name, read from it or from {"NAME": null}.
template <std::convertible_to<std::string_view>... Keys>
constexpr UnitEnum<sizeof...(Keys)> unit_enum(std::string_view name, Keys... keys) {
  return {name, {std::string_view(keys)...}};
}

enum class VariantKind { unit, newtype, tuple, record };

struct Variant {
  VariantKind kind;
  std::string_view key;   // the JSON key
  std::string_view name;  // the variant name of failure texts ("struct variant Enum::Name")
};

// The variants of an enumeration, one per alternative of its std::variant, in order.
// A unit or tuple variant (a tuple variant here holds no fields) stands on an empty struct;
// a record variant on a described record, whose fields it reads under its own name;
// a newtype variant holds any readable type.
constexpr Variant unit_variant(std::string_view key, std::string_view name) { return {VariantKind::unit, key, name}; }
constexpr Variant newtype_variant(std::string_view key) { return {VariantKind::newtype, key, {}}; }
constexpr Variant tuple_variant(std::string_view key, std::string_view name) { return {VariantKind::tuple, key, name}; }
constexpr Variant struct_variant(std::string_view key, std::string_view name) {
  return {VariantKind::record, key, name};
}

enum class Tagging { external, internal, adjacent };

template <std::size_t N>
struct Enum {
  Tagging tagging;
  std::string_view name;
  std::string_view tag;
  std::string_view content;
  std::array<Variant, N> variants;
};

// An enumeration over a class derived from std::variant (or a std::variant itself).
// Externally tagged: {"key": content}, a unit variant as the bare key.
template <std::same_as<Variant>... Variants>
constexpr Enum<sizeof...(Variants)> externally_tagged(std::string_view name, Variants... variants) {
  return {Tagging::external, name, {}, {}, {variants...}};
}

// Internally tagged: {"tag": "key", ...the variant's record fields}.
template <std::same_as<Variant>... Variants>
constexpr Enum<sizeof...(Variants)> internally_tagged(std::string_view name, std::string_view tag,
                                                      Variants... variants) {
  return {Tagging::internal, name, tag, {}, {variants...}};
}

// Adjacently tagged: {"tag": "key", "content": content}, a unit variant without "content".
template <std::same_as<Variant>... Variants>
constexpr Enum<sizeof...(Variants)> adjacently_tagged(std::string_view name, std::string_view tag,
                                                      std::string_view content, Variants... variants) {
  return {Tagging::adjacent, name, tag, content, {variants...}};
}

template <class Class, class Known>
struct Untagged {
  std::string_view name;
  std::optional<Known> Class::*known;
  bool lenient;
};

// An untagged wrapper of one known alternative and `Unknown` (the optional left empty),
// written as the known value or null. Null reads as `Unknown`; any other value must read as
// the known alternative, else "data did not match any variant of untagged enum Name".
template <class Class, class Known>
constexpr Untagged<Class, Known> or_unknown(std::string_view name, std::optional<Known> Class::*known) {
  return {name, known, false};
}

// The same wrapper that never refuses a well-formed value: whatever does not read as the
// known alternative is `Unknown`.
template <class Class, class Known>
constexpr Untagged<Class, Known> lenient_or_unknown(std::string_view name, std::optional<Known> Class::*known) {
  return {name, known, true};
}

}  // namespace tessel::json
