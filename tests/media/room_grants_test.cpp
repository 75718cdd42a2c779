// The grant tables' interpreter: rows in order to the lists of their roles, conditions, the
// permissions of each kind, and the compile-time checks of a table.
#include "tessel/media/room_grants.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "tessel/media/room_frame.hpp"

namespace tessel::media::grants_test {
namespace {

using enum GrantKind;
using enum Role;
using Features = std::vector<std::string>;

// The empty check comes first, so a room without features gives false instead of reading element 0
// of an empty vector. Only the first feature is looked at: an "X" in second place does not count.
bool has_x(const Features& features) { return !features.empty() && features[0] == "X"; }
// Being the exact negation, it lets one of the two audiences rows below apply in a room, and not
// both.
bool lacks_x(const Features& features) { return !has_x(features); }

// A permission as "kind node".
std::string text(const messages::Permission& permission) {
  // The lambda spells out its return type because its branches return both literals and strings.
  // With a deduced type the returns within one instantiation would disagree, as would the results
  // for the different kinds, and the visit would not compile.
  return std::visit(
      [](const auto& kind) -> std::string {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, messages::ExecuteComputePermission>)
          return "execute " + kind.compute_node_id;
        if constexpr (std::is_same_v<Kind, messages::RetrieveComputeResultPermission>) {
          return "result " + kind.compute_node_id;
        }
        if constexpr (std::is_same_v<Kind, messages::LeafCrudPermission>) return "leaf " + kind.leaf_node_id;
        if constexpr (std::is_same_v<Kind, messages::RetrieveDataRoomPermission>) return "data room";
        if constexpr (std::is_same_v<Kind, messages::RetrievePublishedDatasetsPermission>) return "datasets";
        if constexpr (std::is_same_v<Kind, messages::UpdateDataRoomStatusPermission>) return "status";
        if constexpr (std::is_same_v<Kind, messages::RetrieveAuditLogPermission>) return "audit log";
        if constexpr (std::is_same_v<Kind, messages::ExecuteDevelopmentComputePermission>) return "development";
        // A kind without a branch above reads as "other", so an unexpected permission shows up in
        // a compared list instead of vanishing from it.
        return "other";
      },
      permission.permission);
}

// Order and duplicates are kept, so comparing these lists checks the sequence of grants and not
// just their set.
std::vector<std::string> texts(const std::vector<messages::Permission>& list) {
  std::vector<std::string> out;
  for (const messages::Permission& permission : list) out.push_back(text(permission));
  return out;
}

// Run stands for two permissions on its node, execute and then result, while Execute and Result
// give one each. The two audiences rows carry opposite conditions: with X the leaf goes to
// DataPartner, without it to Advertiser.
constexpr FeatureGrantRow rows[] = {
    {RetrieveDataRoom, {}, {Advertiser, Publisher}},
    {Run, "report", {Publisher, ModelQuality}},
    {Execute, "insights", {Advertiser, DataPartner}, has_x},
    {Result, "insights", {Advertiser}, has_x},
    {Leaf, "audiences", {DataPartner}, has_x},
    {Leaf, "audiences", {Advertiser}, lacks_x},
    {RetrievePublishedDatasets, {}, {Observer}},
    {UpdateDataRoomStatus, {}, {Agency}},
    {RetrieveAuditLog, {}, {Agency}},
    {ExecuteDevelopmentCompute, {}, {Publisher}, has_x},
};
// The check runs while compiling, so a malformed table breaks the build before a test can start.
// The full role set is needed here because the rows name both DataPartner and ModelQuality.
static_assert(well_formed<Features>(rows, every_role));

// The lists that `table` grants in a room with `features` whose Python nodes are `python_nodes`.
template <class Facts>
RolePermissions granted(std::span<const GrantRowOn<Facts>> table, const Facts& facts, const Features& features,
                        std::vector<std::string> python_nodes = {}) {
  const ComputeFields compute;
  RoomContext context = media_room_context(compute, features, {});
  // Filled in before the rows are granted, since a DebugCopies row that names no node is expanded
  // over this list.
  context.python_node_names = std::move(python_nodes);
  grant_rows<Facts>(context, table, facts);
  return context.permissions;
}

TEST(MediaGrantRows, EachRoleGetsItsRowsInOrderWhereTheConditionHolds) {
  // The facts of a plain feature table are the feature list itself, so the list is passed twice:
  // as the facts the conditions read and as the features of the room.
  const RolePermissions with_x = granted<Features>(rows, Features{"X"}, Features{"X"});
  // Four rows name Advertiser, but lacks_x is false here, which drops the audiences leaf and
  // leaves three entries in table order.
  EXPECT_EQ(texts(with_x.advertiser), (std::vector<std::string>{"data room", "execute insights", "result insights"}));
  EXPECT_EQ(texts(with_x.publisher),
            (std::vector<std::string>{"data room", "execute report", "result report", "development"}));
  EXPECT_EQ(texts(with_x.observer), (std::vector<std::string>{"datasets"}));
  EXPECT_EQ(texts(with_x.agency), (std::vector<std::string>{"status", "audit log"}));
  EXPECT_EQ(texts(with_x.data_partner), (std::vector<std::string>{"execute insights", "leaf audiences"}));
  EXPECT_EQ(texts(with_x.model_quality), (std::vector<std::string>{"execute report", "result report"}));

  // Without X the advertiser trades its two insights permissions for the audiences leaf, and the
  // publisher loses development. Both rows of the data partner need X, so its list is empty.
  const RolePermissions without_x = granted<Features>(rows, Features{}, Features{});
  EXPECT_EQ(texts(without_x.advertiser), (std::vector<std::string>{"data room", "leaf audiences"}));
  EXPECT_EQ(texts(without_x.publisher), (std::vector<std::string>{"data room", "execute report", "result report"}));
  EXPECT_TRUE(without_x.data_partner.empty());
}

// A family's facts: a number, where the runs of feature rows read the room's features.
struct Facts {
  int level;
};
bool level_two(const Facts& facts) { return facts.level == 2; }

// The run is typed on the features and not on Facts, so has_x can stand in it even when the
// surrounding table decides by level.
constexpr FeatureGrantRow run[] = {
    {Leaf, "shared", {Publisher}},
    {Run, "when_x", {Publisher}, has_x},
};
// The second run and the nameless DebugCopies row wait for level 2. At level 1 the publisher
// therefore gets the run once and the observer gets nothing.
constexpr GrantRowOn<Facts> family_rows[] = {
    {Leaf, "first", {Publisher}},
    {run},
    {run, level_two},
    {DebugCopies, "named", {Agency}},
    {DebugCopies, {}, {Observer}, level_two},
};
// The four roles are enough because these rows, with those of the run, name just Publisher, Agency
// and Observer.
static_assert(well_formed<Facts>(family_rows, four_roles));

// A run stands in its place (its rows reading the room's features), once more where its own
// condition on the family's facts holds; debug copies are of the named node, or of every Python
// node in order.
TEST(MediaGrantRows, RunsOfFeatureRowsAndDebugCopiesStandInTheirPlace) {
  const std::vector<std::string> python_nodes{"a", "b"};
  const RolePermissions level_one = granted<Facts>(family_rows, Facts{1}, Features{"X"}, python_nodes);
  EXPECT_EQ(texts(level_one.publisher),
            (std::vector<std::string>{"leaf first", "leaf shared", "execute when_x", "result when_x"}));
  // One named row gives four permissions, execute and result for the log copy and then for the
  // timer report copy. The Python nodes a and b play no part in it.
  EXPECT_EQ(texts(level_one.agency),
            (std::vector<std::string>{"execute named_log", "result named_log", "execute named_timer_report",
                                      "result named_timer_report"}));
  EXPECT_TRUE(level_one.observer.empty());

  const RolePermissions level_two_rooms = granted<Facts>(family_rows, Facts{2}, Features{}, python_nodes);
  // The run enters twice, and each time when_x drops out because the room has no features. The two
  // equal entries that remain show that repeated grants are not merged.
  EXPECT_EQ(texts(level_two_rooms.publisher), (std::vector<std::string>{"leaf first", "leaf shared", "leaf shared"}));
  // Two Python nodes, with two copies each and two permissions per copy, make eight entries, with
  // node a finished before node b begins.
  EXPECT_EQ(
      texts(level_two_rooms.observer),
      (std::vector<std::string>{"execute a_log", "result a_log", "execute a_timer_report", "result a_timer_report",
                                "execute b_log", "result b_log", "execute b_timer_report", "result b_timer_report"}));
}

TEST(MediaGrantRows, ATableNamesNodesExactlyForItsNodeKindsAndOnlyTheRoomsRoles) {
  constexpr FeatureGrantRow no_node[] = {{Execute, {}, {Advertiser}}};
  constexpr FeatureGrantRow node_on_room[] = {{RetrieveDataRoom, "x", {Advertiser}}};
  // This array is static because the constexpr run below refers to it, and a constexpr object may
  // refer only to objects of static storage duration.
  static constexpr FeatureGrantRow data_partner[] = {{Leaf, "x", {Advertiser, DataPartner}}};
  static_assert(!well_formed<Features>(no_node, every_role));
  static_assert(!well_formed<Features>(node_on_room, every_role));
  static_assert(!well_formed<Features>(data_partner, four_roles));
  // The same rows pass once the allowed set holds DataPartner, so it is the role that failed the
  // check before and not the node.
  static_assert(well_formed<Features>(data_partner, every_role_but_model_quality));
  // A run's rows are checked with the table's.
  constexpr FeatureGrantRow run_of_data_partner[] = {{data_partner}};
  static_assert(!well_formed<Features>(run_of_data_partner, four_roles));
  // A set that names no role or one role twice is refused by Roles itself, at compile time.
  static_assert(Roles{Agency}.within(four_roles) && !every_role.within(four_roles));
  // The order in which a set lists its roles does not matter for equality.
  static_assert(Roles{Observer, Advertiser} == Roles{Advertiser, Observer});
}

}  // namespace
}  // namespace tessel::media::grants_test
