// A family's version table: the rows' switches and what the table answers from them.
#include "tessel/versioned/version_table.hpp"

#include <gtest/gtest.h>

#include "tessel/versioned/switch_changes.hpp"

namespace table_test {

namespace versioned = tessel::versioned;

// Builds one small version table twice, from full switch sets and from the changes between rows,
// and checks the answers of both. The first table, for versions 3 to 5, is the reference: the
// lookup tests query it directly, and the last test holds the rows built from changes against it.
// Its switches cover the cases of one set throughout, set later, dropped and set again, and not
// set at all.
enum class Switch { Early, Late, Gone, Never };
using Switches = versioned::Switches<Switch>;

struct Row {
  int version;
  Switches switches;
};

constexpr auto table = versioned::table_of<Row>({{3, Switches(Switch::Early) | Switch::Gone},
                                                 {4, Switches(Switch::Early) | Switch::Late},
                                                 {5, Switches(Switch::Early) | Switch::Late | Switch::Gone}});

// Being static assertions, these also require that the table can be built and queried at compile
// time.
static_assert(table.first() == 3 && table.latest() == 5 && table.size() == 3);
static_assert(table.row(4).switches.has(Switch::Late) && !table.row(3).switches.has(Switch::Late));

TEST(VersionTable, FirstLatestAndTheRowOfAVersion) {
  for (int version = table.first(); version <= table.latest(); ++version) {
    EXPECT_TRUE(table.holds(version));
    EXPECT_EQ(table.row(version).version, version);
  }
  EXPECT_FALSE(table.holds(table.first() - 1));
  EXPECT_FALSE(table.holds(table.latest() + 1));
}

TEST(VersionTable, ASwitchStartsAtItsFirstRowOrPastTheLatest) {
  struct Case {
    Switch named;
    int first;
    bool kept;
  };
  // A switch that no row sets gets the version after the latest, here 5 + 1 = 6, and counts as
  // kept because no row drops it.
  const Case cases[] = {
      {Switch::Early, 3, true},
      {Switch::Late, 4, true},
      {Switch::Gone, 3, false},  // off again in v4
      {Switch::Never, 6, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.first_version_with(c.named), c.first) << static_cast<int>(c.named);
    EXPECT_EQ(table.kept_once_set(c.named), c.kept) << static_cast<int>(c.named);
  }
}

TEST(VersionTable, SwitchSetsHoldExactlyTheirSwitches) {
  const Switches none;
  const Switches some = Switches(Switch::Late) | Switch::Never;
  for (const Switch each : {Switch::Early, Switch::Late, Switch::Gone, Switch::Never}) {
    EXPECT_FALSE(none.has(each));
    EXPECT_EQ(some.has(each), each == Switch::Late || each == Switch::Never);
  }
  // Sets compare by content, so the order of combining does not matter.
  EXPECT_EQ(some, Switches(Switch::Never) | Switch::Late);
  EXPECT_NE(some, Switches(Switch::Late));
}

// The same table written as what each row changes: v4 adds Late and drops Gone, v5 adds Gone
// again, v6 changes nothing.
constexpr auto changed = versioned::table_of_changes<Row, Switch>({
    {3, versioned::adds(Switch::Early) | versioned::adds(Switch::Gone)},
    {4, versioned::adds(Switch::Late) | versioned::drops(Switch::Gone)},
    {5, versioned::adds(Switch::Gone)},
    {6, {}},
});

TEST(VersionTable, RowsWrittenAsChangesHoldTheSwitchesOfTheRowBeforeWithTheirChanges) {
  for (int version = table.first(); version <= table.latest(); ++version) {
    EXPECT_EQ(changed.row(version).switches, table.row(version).switches) << version;
  }
  // v6 has no counterpart in `table`, so it is compared with the row before it: an empty change
  // must carry all of v5's switches over.
  EXPECT_EQ(changed.row(6).switches, changed.row(5).switches);
}

}  // namespace table_test
