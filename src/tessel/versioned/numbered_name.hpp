#pragma once

#include <cstddef>
#include <string_view>

namespace tessel::versioned {

// A type name that ends in a version number, such as "DataScienceCommitV10", built at
// compile time and kept in static storage so that JSON descriptions can point at it.
template <std::size_t N>
struct NumberedName {
  char text[N + 2] = {};
  std::size_t size = 0;

  constexpr std::string_view view() const { return {text, size}; }
};

template <int Number, std::size_t N>
constexpr NumberedName<N> numbered_name(const char (&prefix)[N]) {
  static_assert(Number >= 0 && Number < 100);
  NumberedName<N> name;
  for (std::size_t i = 0; i + 1 < N; ++i) name.text[name.size++] = prefix[i];
  if (Number >= 10) name.text[name.size++] = static_cast<char>('0' + Number / 10);
  name.text[name.size++] = static_cast<char>('0' + Number % 10);
  return name;
}

}  // namespace tessel::versioned
