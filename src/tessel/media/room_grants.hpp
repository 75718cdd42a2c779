#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/media/roles.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/media/room_graph.hpp"

// A media room's grants declared as data, beside its node list: each row gives a permission to a
// set of roles, with a condition on the same facts as the node list's, or stands for a run of
// the base rows that media rooms share (media/base_room.hpp). One interpreter appends the
// permissions of the rows whose conditions hold to the roles' lists, in row order.
namespace tessel::media {

enum class GrantKind {
  RetrieveDataRoom,
  RetrievePublishedDatasets,
  UpdateDataRoomStatus,
  RetrieveAuditLog,
  ExecuteDevelopmentCompute,
  Execute,      // ExecuteCompute on the row's node
  Result,       // RetrieveComputeResult on the row's node
  Run,          // Execute, then Result, on the row's node
  Leaf,         // LeafCrud on the row's leaf
  DebugCopies,  // Run on the log copy, then on the timer report copy, of the row's node; of every
                // Python node of the room, in the order they were added, when the row names none
  Rows,         // the row's run of rows over the room's features, in its place
};

// Whether a permission of `kind` names a node (DebugCopies may, Rows does not).
constexpr bool names_node(GrantKind kind) {
  return kind == GrantKind::Execute || kind == GrantKind::Result || kind == GrantKind::Run || kind == GrantKind::Leaf;
}

template <class Facts>
struct GrantRowOn;

// The rows whose conditions read the room's features alone.
using FeatureGrantRow = GrantRowOn<std::vector<std::string>>;

// One row of a grant table: `kind` on `node` (empty for the kinds that name none) to `roles`,
// when `condition` holds (null: always); or a run of feature rows, granted in its place when
// `condition` holds.
template <class Facts>
struct GrantRowOn {
  GrantKind kind;
  std::string_view node;
  Roles roles;
  ConditionOn<Facts> condition = nullptr;
  const FeatureGrantRow* run = nullptr;  // the rows of kind Rows
  std::size_t run_size = 0;

  constexpr GrantRowOn(GrantKind kind_, std::string_view node_, Roles roles_, ConditionOn<Facts> condition_ = nullptr)
      : kind(kind_), node(node_), roles(roles_), condition(condition_) {}
  template <std::size_t N>
  constexpr GrantRowOn(const FeatureGrantRow (&run_rows)[N], ConditionOn<Facts> condition_ = nullptr)  // NOLINT
      : kind(GrantKind::Rows), node(), roles(every_role), condition(condition_), run(run_rows), run_size(N) {}

  constexpr std::span<const FeatureGrantRow> rows() const { return {run, run_size}; }
};

// Whether each row names a node exactly when its kind has one, and only roles of `room_roles`,
// the rows of its runs included: a table is checked so at compile time (static_assert).
template <class Facts>
constexpr bool well_formed(std::span<const GrantRowOn<Facts>> rows, Roles room_roles) {
  for (const GrantRowOn<Facts>& row : rows) {
    if (row.kind == GrantKind::Rows) {
      if (!row.node.empty() || !well_formed<std::vector<std::string>>(row.rows(), room_roles)) return false;
      continue;
    }
    if (row.kind != GrantKind::DebugCopies && names_node(row.kind) == row.node.empty()) return false;
    if (!row.roles.within(room_roles)) return false;
  }
  return true;
}

// Appends `permission` to the list of each of `roles`.
void grant(RolePermissions& lists, const messages::Permission& permission, Roles roles);

// Appends the permissions of `kind` (not Rows) on `node` to the lists of each of `roles`; the
// debug copies of a row without a node are those of the context's Python nodes.
void grant(RoomContext& context, GrantKind kind, std::string_view node, Roles roles);

// Grants the rows of `rows` whose conditions hold for `facts`, in row order, each run's rows
// with the context's features.
template <class Facts>
void grant_rows(RoomContext& context, std::span<const GrantRowOn<Facts>> rows, const Facts& facts) {
  for (const GrantRowOn<Facts>& row : rows) {
    if (row.condition != nullptr && !row.condition(facts)) continue;
    if (row.kind == GrantKind::Rows) {
      grant_rows<std::vector<std::string>>(context, row.rows(), context.features);
    } else {
      grant(context, row.kind, row.node, row.roles);
    }
  }
}

// The names a grant table is written with: its kinds, the roles and the role sets that most
// rows name. A table's file says `using namespace media::grant_table;`.
namespace grant_table {
using enum GrantKind;
using enum Role;
using media::Roles;
inline constexpr Roles participants = four_roles;
inline constexpr Roles with_data_partners = every_role_but_model_quality;
}  // namespace grant_table

}  // namespace tessel::media
