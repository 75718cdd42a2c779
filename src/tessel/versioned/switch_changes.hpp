#pragma once

#include <cstddef>

#include "tessel/versioned/version_table.hpp"

// A version table whose rows say what changes from the row before: a row of versions.def writes
// ADD(A) | ADD(B) | DROP(C) ..., and its switches are those of the row before with A and B and
// without C. For a family whose switches mostly accumulate, so that a row names only what is new.
namespace tessel::versioned {

template <class Switch>
struct SwitchChanges {
  Switches<Switch> added{};
  Switches<Switch> dropped{};

  friend constexpr SwitchChanges operator|(SwitchChanges a, SwitchChanges b) {
    return {a.added | b.added, a.dropped | b.dropped};
  }
};

template <class Switch>
constexpr SwitchChanges<Switch> adds(Switch named) {
  return {.added = named};
}
template <class Switch>
constexpr SwitchChanges<Switch> drops(Switch named) {
  return {.dropped = named};
}

// A row as versions.def writes it: its version and its changes.
template <class Switch>
struct VersionChanges {
  int version;
  SwitchChanges<Switch> changes;
};

// The table of `Row`s {version, switches} of `rows`, each row's switches those of the row before
// with its changes (the first row's, its additions). A row that adds a switch the row before has,
// or drops one it lacks, is refused at compile time, as table_of refuses rows out of order.
template <class Row, class Switch, std::size_t N>
consteval VersionTable<Row, N> table_of_changes(const VersionChanges<Switch> (&rows)[N]) {
  Row whole[N];
  Switches<Switch> switches;
  for (std::size_t i = 0; i < N; ++i) {
    const SwitchChanges<Switch>& changes = rows[i].changes;
    if ((changes.added.bits & switches.bits) != 0) throw "a row of versions.def adds a switch the row before has";
    if ((changes.dropped.bits & ~switches.bits) != 0) throw "a row of versions.def drops a switch the row before lacks";
    switches.bits = (switches.bits & ~changes.dropped.bits) | changes.added.bits;
    whole[i] = Row{rows[i].version, switches};
  }
  return table_of(whole);
}

}  // namespace tessel::versioned
