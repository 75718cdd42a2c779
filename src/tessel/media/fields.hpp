#pragma once

#include <tuple>
#include <type_traits>

#include "tessel/json/describe.hpp"

// Field tables of the media records assembled from pieces, since the versions and families
// share most of their fields and differ by a few keys at fixed positions.
namespace tessel::media {

// The field in versions where `present` holds; nothing otherwise.
template <bool present, class Field>
constexpr auto field_if(Field field) {
  if constexpr (present) {
    return std::tuple(field);
  } else {
    return std::tuple<>();
  }
}

// A record of the given type name over the concatenated field pieces.
template <class... Pieces>
constexpr auto record_of(std::string_view name, Pieces... pieces) {
  return std::apply([name](auto... fields) { return json::record(name, fields...); }, std::tuple_cat(pieces...));
}

// Whether Form is one of the types of the std::tuple Forms: for the check that the record form of
// every row is one of those a family compiles.
template <class Form, class Forms>
inline constexpr bool is_one_of = false;
template <class Form, class... Forms>
inline constexpr bool is_one_of<Form, std::tuple<Forms...>> = (std::is_same_v<Form, Forms> || ...);

}  // namespace tessel::media
