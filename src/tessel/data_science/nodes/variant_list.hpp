#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "tessel/json/describe.hpp"

// Variant tables that later node families extend: each family's table is the earlier one
// followed by its additions, so every tag is declared once.
namespace tessel::data_science {

template <std::size_t N, std::size_t M>
constexpr std::array<json::Variant, N + M> join(const std::array<json::Variant, N>& first,
                                                const std::array<json::Variant, M>& second) {
  std::array<json::Variant, N + M> joined{};
  for (std::size_t i = 0; i < N; ++i) joined[i] = first[i];
  for (std::size_t i = 0; i < M; ++i) joined[N + i] = second[i];
  return joined;
}

template <std::size_t N>
constexpr json::Enum<N> externally_tagged(std::string_view name, const std::array<json::Variant, N>& variants) {
  return {json::Tagging::external, name, {}, {}, variants};
}

}  // namespace tessel::data_science
