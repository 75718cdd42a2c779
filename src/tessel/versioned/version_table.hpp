#pragma once

#include <cstddef>

// The pieces of a family's version table: a constexpr array of rows, one per version, oldest
// first, each with a member `version`, filled from the family's versions.def.
namespace tessel::versioned {

// Whether `rows` list each version from the first row's on once, in order.
template <class Row, std::size_t N>
constexpr bool consecutive_versions(const Row (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].version != rows[0].version + static_cast<int>(i)) return false;
  }
  return true;
}

// The row of `version`, which `rows` (consecutive_versions) hold.
template <class Row, std::size_t N>
constexpr const Row& row_of(const Row (&rows)[N], int version) {
  return rows[static_cast<std::size_t>(version - rows[0].version)];
}

// The version of the first of `rows` whose `flag` is set, or one past the last row's when no
// row sets it.
template <class Row, std::size_t N>
constexpr int first_version_with(const Row (&rows)[N], bool Row::*flag) {
  for (const Row& row : rows) {
    if (row.*flag) return row.version;
  }
  return rows[N - 1].version + 1;
}

// Whether `flag`, once a row sets it, is set in every later row.
template <class Row, std::size_t N>
constexpr bool kept_once_set(const Row (&rows)[N], bool Row::*flag) {
  const int first = first_version_with(rows, flag);
  for (const Row& row : rows) {
    if (row.*flag != (row.version >= first)) return false;
  }
  return true;
}

}  // namespace tessel::versioned
