// The grant tables' interpreter: rows in order to the lists of their roles, conditions, the
// permissions of each kind, and the compile-time checks of a table.
#include "tessel/media/room_grants.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace tessel::media::grants_test {
namespace {

using enum GrantKind;
using enum Role;
using Features = std::vector<std::string>;

bool has_x(const Features& features) { return !features.empty() && features[0] == "X"; }
bool lacks_x(const Features& features) { return !has_x(features); }

// A permission as "kind node".
std::string text(const messages::Permission& permission) {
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
        return "other";
      },
      permission.permission);
}

std::vector<std::string> texts(const std::vector<messages::Permission>& list) {
  std::vector<std::string> out;
  for (const messages::Permission& permission : list) out.push_back(text(permission));
  return out;
}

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
static_assert(well_formed<Features>(rows, every_role));

TEST(MediaGrantRows, EachRoleGetsItsRowsInOrderWhereTheConditionHolds) {
  RolePermissions with_x;
  grant_rows<Features>(with_x, rows, Features{"X"});
  EXPECT_EQ(texts(with_x.advertiser), (std::vector<std::string>{"data room", "execute insights", "result insights"}));
  EXPECT_EQ(texts(with_x.publisher),
            (std::vector<std::string>{"data room", "execute report", "result report", "development"}));
  EXPECT_EQ(texts(with_x.observer), (std::vector<std::string>{"datasets"}));
  EXPECT_EQ(texts(with_x.agency), (std::vector<std::string>{"status", "audit log"}));
  EXPECT_EQ(texts(with_x.data_partner), (std::vector<std::string>{"execute insights", "leaf audiences"}));
  EXPECT_EQ(texts(with_x.model_quality), (std::vector<std::string>{"execute report", "result report"}));

  RolePermissions without_x;
  grant_rows<Features>(without_x, rows, Features{});
  EXPECT_EQ(texts(without_x.advertiser), (std::vector<std::string>{"data room", "leaf audiences"}));
  EXPECT_EQ(texts(without_x.publisher), (std::vector<std::string>{"data room", "execute report", "result report"}));
  EXPECT_TRUE(without_x.data_partner.empty());
}

TEST(MediaGrantRows, ATableNamesNodesExactlyForItsNodeKindsAndOnlyTheRoomsRoles) {
  constexpr FeatureGrantRow no_node[] = {{Execute, {}, {Advertiser}}};
  constexpr FeatureGrantRow node_on_room[] = {{RetrieveDataRoom, "x", {Advertiser}}};
  constexpr FeatureGrantRow data_partner[] = {{Leaf, "x", {Advertiser, DataPartner}}};
  static_assert(!well_formed<Features>(no_node, every_role));
  static_assert(!well_formed<Features>(node_on_room, every_role));
  static_assert(!well_formed<Features>(data_partner, four_roles));
  static_assert(well_formed<Features>(data_partner, every_role_but_model_quality));
  // A set that names no role or one role twice is refused by Roles itself, at compile time.
  static_assert(Roles{Agency}.within(four_roles) && !every_role.within(four_roles));
  static_assert(Roles{Observer, Advertiser} == Roles{Advertiser, Observer});
}

}  // namespace
}  // namespace tessel::media::grants_test
