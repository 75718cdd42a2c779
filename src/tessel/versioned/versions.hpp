#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

#include "tessel/json/describe.hpp"
#include "tessel/versioned/numbered_name.hpp"

// A document tagged by its version: one JSON key "vN" (N from First to Last) holding the
// document of version N. Every family declares its versioned documents with this piece:
//
//   template <int N> struct ComputeV ... ;             // the record of version N
//   struct Compute : versioned::Versions<first_compute_version, latest_compute_version, ComputeV> {
//     using Versions::Versions;
//   };
//   constexpr auto describe(json::Type<Compute>) {
//     return versioned::tagged_by_version<Compute>("DataLabCompute");
//   }
namespace tessel::versioned {

namespace detail {

template <int First, template <int> class Document, class Offsets>
struct PerVersion;

template <int First, template <int> class Document, int... Offset>
struct PerVersion<First, Document, std::integer_sequence<int, Offset...>> {
  using type = std::variant<Document<First + Offset>...>;
};

}  // namespace detail

// std::variant<Document<First>, ..., Document<Last>>: alternative I is version First + I.
template <int First, int Last, template <int> class Document>
requires(First >= 0 && First <= Last) using PerVersion =
    typename detail::PerVersion<First, Document, std::make_integer_sequence<int, Last - First + 1>>::type;

// The union of a document's versions, the base of a family's versioned type.
template <int First, int Last, template <int> class Document>
struct Versions : PerVersion<First, Last, Document> {
  using Base = PerVersion<First, Last, Document>;
  using Base::Base;

  static constexpr int first_version = First;
  static constexpr int latest_version = Last;
  static constexpr std::size_t version_count = Last - First + 1;

  // The version of the held document, First to Last.
  constexpr int version() const { return First + static_cast<int>(this->index()); }
};

// The tag of version N, "vN", in static storage.
template <int N>
inline constexpr auto version_tag = numbered_name<N>("v");

// The variant table "vFirst" ... "vLast", each tag holding the document of its version.
template <int First, int Last>
inline constexpr auto version_tags = []<int... Offset>(std::integer_sequence<int, Offset...>) {
  return std::array<json::Variant, sizeof...(Offset)>{json::newtype_variant(version_tag<First + Offset>.view())...};
}
(std::make_integer_sequence<int, Last - First + 1>{});

// The JSON description of a versioned type: externally tagged by version, named `name` in
// failure texts ("unknown variant `v17`, expected one of `v4`, ...").
template <class T>
constexpr auto tagged_by_version(std::string_view name) {
  constexpr const auto& tags = version_tags<T::first_version, T::latest_version>;
  return json::Enum<tags.size()>{json::Tagging::external, name, {}, {}, tags};
}

}  // namespace tessel::versioned
