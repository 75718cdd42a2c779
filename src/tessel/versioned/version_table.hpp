#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A family's version table: one row per version, oldest first, each with a member `version` and
// a member `switches`, the named features the version has, filled from the family's
// versions.def. Code asks a row what it has (`row.switches.has(Switch::X)`) and the table from
// which version on a switch holds; it never compares version numbers of its own.
namespace tessel::versioned {

// A set of a family's switches: an enumeration whose enumerators count from 0 (at most 64). A
// row of versions.def writes its set as FLAG(A) | FLAG(B) ..., FLAG(X) being Switches{Switch::X}.
template <class Switch>
struct Switches {
  std::uint64_t bits = 0;

  constexpr Switches() = default;
  constexpr Switches(Switch named) : bits(bit(named)) {}  // NOLINT: a switch is a set of one

  constexpr bool has(Switch named) const { return (bits & bit(named)) != 0; }
  friend constexpr Switches operator|(Switches a, Switches b) {
    a.bits |= b.bits;
    return a;
  }
  bool operator==(const Switches&) const = default;

 private:
  static constexpr std::uint64_t bit(Switch named) { return std::uint64_t{1} << static_cast<unsigned>(named); }
};

template <class Row, std::size_t N>
struct VersionTable {
  std::array<Row, N> rows;

  constexpr int first() const { return rows[0].version; }
  constexpr int latest() const { return rows[N - 1].version; }
  static constexpr std::size_t size() { return N; }
  constexpr auto begin() const { return rows.begin(); }
  constexpr auto end() const { return rows.end(); }
  constexpr bool holds(int version) const { return version >= first() && version <= latest(); }
  // The row of `version`, which the table holds.
  constexpr const Row& row(int version) const { return rows[static_cast<std::size_t>(version - first())]; }

  // The version of the first row that has `named`, or one past the latest when none has it.
  template <class Switch>
  constexpr int first_version_with(Switch named) const {
    for (const Row& each : rows) {
      if (each.switches.has(named)) return each.version;
    }
    return latest() + 1;
  }
  // Whether `named`, once a row has it, is in every later row.
  template <class Switch>
  constexpr bool kept_once_set(Switch named) const {
    const int from = first_version_with(named);
    for (const Row& each : rows) {
      if (each.switches.has(named) != (each.version >= from)) return false;
    }
    return true;
  }
};

// The table of `rows`, which list each version from the first row's on once, in order: a table
// that does not is refused at compile time.
template <class Row, std::size_t N>
consteval VersionTable<Row, N> table_of(const Row (&rows)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].version != rows[0].version + static_cast<int>(i)) {
      throw "versions.def lists every version once, in order";
    }
  }
  return {std::to_array(rows)};
}

}  // namespace tessel::versioned
