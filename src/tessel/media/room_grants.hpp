#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/media/roles.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/media/room_graph.hpp"

// A media room's grants declared as data, beside its node list: each row gives a permission to a
// set of roles, with a condition on the same facts as the node list's. One interpreter appends
// the permissions of the rows whose conditions hold to the roles' lists, in row order.
namespace tessel::media {

enum class GrantKind {
  RetrieveDataRoom,
  RetrievePublishedDatasets,
  UpdateDataRoomStatus,
  RetrieveAuditLog,
  ExecuteDevelopmentCompute,
  Execute,  // ExecuteCompute on the row's node
  Result,   // RetrieveComputeResult on the row's node
  Run,      // Execute, then Result, on the row's node
  Leaf,     // LeafCrud on the row's leaf
};

// Whether a permission of `kind` names a node.
constexpr bool names_node(GrantKind kind) {
  return kind == GrantKind::Execute || kind == GrantKind::Result || kind == GrantKind::Run || kind == GrantKind::Leaf;
}

// One row of a grant table: `kind` on `node` (empty for the kinds that name none) to `roles`,
// when `condition` holds (null: always).
template <class Facts>
struct GrantRowOn {
  GrantKind kind;
  std::string_view node;
  Roles roles;
  ConditionOn<Facts> condition = nullptr;
};

// The rows whose conditions read the room's features alone.
using FeatureGrantRow = GrantRowOn<std::vector<std::string>>;

// Whether each row names a node exactly when its kind has one, and only roles of `room_roles`:
// a table is checked so at compile time (static_assert).
template <class Facts>
constexpr bool well_formed(std::span<const GrantRowOn<Facts>> rows, Roles room_roles) {
  for (const GrantRowOn<Facts>& row : rows) {
    if (names_node(row.kind) == row.node.empty() || !row.roles.within(room_roles)) return false;
  }
  return true;
}

// Appends `permission` to the list of each of `roles`.
void grant(RolePermissions& lists, const messages::Permission& permission, Roles roles);

// Appends the permission (the two of Run) of `kind` on `node` to the list of each of `roles`.
void grant(RolePermissions& lists, GrantKind kind, std::string_view node, Roles roles);

// Grants the rows of `rows` whose conditions hold for `facts`, in row order.
template <class Facts>
void grant_rows(RolePermissions& lists, std::span<const GrantRowOn<Facts>> rows, const Facts& facts) {
  for (const GrantRowOn<Facts>& row : rows) {
    if (row.condition == nullptr || row.condition(facts)) grant(lists, row.kind, row.node, row.roles);
  }
}

}  // namespace tessel::media
