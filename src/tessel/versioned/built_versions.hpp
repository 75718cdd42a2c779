#pragma once

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/error.hpp"

// Which versions of a family this build compiles, and the visit that hands a versioned
// document to the code of its version. A family names its compiled versions once, from its
// version table or as a list,
//
//   using BuiltVersions = versioned::BuiltRange<first_version, latest_version>;  // data science
//   using SomeBuiltVersions = versioned::BuiltVersions<0, 2>;                  // a list
//
// and every entry dispatches through `visit_built`, so that only the built versions'
// code is instantiated and linked; a document of any other version is refused with
// "not available in this build".
namespace tessel::versioned {

template <int... Version>
struct BuiltVersions {
  static constexpr std::array<int, sizeof...(Version)> list{Version...};
  static constexpr bool contains(int version) { return ((version == Version) || ...); }
};

namespace detail {

template <int First, int... Offset>
BuiltVersions<(First + Offset)...> built_range(std::integer_sequence<int, Offset...>);

}  // namespace detail

// BuiltVersions<First, First + 1, ..., Last>.
template <int First, int Last>
requires(First <= Last) using BuiltRange =
    decltype(detail::built_range<First>(std::make_integer_sequence<int, Last - First + 1>{}));

[[noreturn]] inline void refuse_unbuilt_version() { throw CompileError("not available in this build"); }

namespace detail {

template <class Built, class Document>
constexpr std::size_t first_built_index() {
  for (std::size_t i = 0; i < Document::version_count; ++i) {
    if (Built::contains(Document::first_version + static_cast<int>(i))) return i;
  }
  return Document::version_count;
}

template <class Result, class Built, std::size_t I, class Document, class Visitor>
Result visit_from(Document&& document, Visitor& visitor) {
  using Plain = std::remove_cvref_t<Document>;
  if constexpr (I == Plain::version_count) {
    std::unreachable();
  } else {
    if (document.index() != I) return visit_from<Result, Built, I + 1>(std::forward<Document>(document), visitor);
    if constexpr (Built::contains(Plain::first_version + static_cast<int>(I))) {
      return visitor(std::get<I>(std::forward<Document>(document)));
    } else {
      refuse_unbuilt_version();
    }
  }
}

}  // namespace detail

// Calls `visitor` with the held document (as `Document<V>`, keeping its constness and value
// category) when its version V is in `Built`; else throws CompileError "not available in
// this build". The visitor is instantiated for the built versions only, and all of them must
// give the same result type.
template <class Built, class Document, class Visitor>
decltype(auto) visit_built(Document&& document, Visitor&& visitor) {
  using Plain = std::remove_cvref_t<Document>;
  constexpr std::size_t first = detail::first_built_index<Built, Plain>();
  static_assert(first < Plain::version_count, "no version of the document is built");
  using Result = decltype(visitor(std::get<first>(std::forward<Document>(document))));
  return detail::visit_from<Result, Built, 0>(std::forward<Document>(document), visitor);
}

}  // namespace tessel::versioned
