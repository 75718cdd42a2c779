#include "tessel/data_science/dispatch.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/data_science/engine/version_compiler.hpp"
#include "tessel/data_science/history/history_pin.hpp"
#include "tessel/data_science/upgrade/room_conversion.hpp"
#include "tessel/data_science/v6/upgrade.hpp"
#include "tessel/data_science/v9/upgrade.hpp"
#include "tessel/error.hpp"
#include "tessel/util/hex.hpp"
#include "tessel/versioned/built_versions.hpp"

namespace tessel::data_science {
namespace {

// The steps that change the node family.
Room<6> next_version(Room<5> room) { return v6::upgrade_data_room_v5_to_v6(std::move(room)); }
Room<9> next_version(Room<8> room) { return v9::upgrade_data_room_v8_to_v9(std::move(room)); }

// Every other step below the latest moves each value, node and commit across; the switches
// that the next version adds are false.
template <int V>
requires(V < latest_version) Room<V + 1> next_version(Room<V> room) { return move_room<V + 1>(std::move(room)); }

DataScienceDataRoom upgrade_steps(DataScienceDataRoom room) {
  while (room.version() != latest_version) {
    room = std::visit(
        [](auto& document) -> DataScienceDataRoom {
          if constexpr (requires { next_version(std::move(document)); }) {
            return next_version(std::move(document));
          } else {
            return std::move(document);
          }
        },
        room);
  }
  return room;
}

// The point of the room's history that each commit's pin names (none for a static room), as the
// room compiles in its own version; nothing when it does not compile there.
std::optional<std::vector<std::size_t>> pinned_points(const DataScienceDataRoom& room) {
  try {
    return versioned::visit_built<BuiltVersions>(room, []<int V>(const Room<V>& document) {
      const CompileContext<V> context = VersionCompiler<V>::compile_data_room(document).context;
      std::vector<std::size_t> points;
      if (const auto* interactive = std::get_if<InteractiveRoom<V>>(&document)) {
        points.reserve(interactive->commits.size());
        for (const Commit<V>& commit : interactive->commits) {
          points.push_back(find_history_point(context, util::hex_decode(commit.enclave_data_room_id),
                                              util::hex_decode(commit.history_pin)));
        }
      }
      return points;
    });
  } catch (const Error&) {
    return std::nullopt;
  }
}

using LatestRoom = Room<latest_version>;
using LatestCompiler = VersionCompiler<latest_version>;

// Compiles the upgraded room. Each commit first takes the pin of the point in the upgraded
// history that `points` says its pin named before: a node that compiles to other bytes in the
// latest version changes every pin after its commit. A pin that stays the same keeps its text.
void compile_upgraded(LatestRoom& room, const std::vector<std::size_t>& points) {
  auto* interactive = std::get_if<InteractiveRoom<latest_version>>(&room);
  if (interactive == nullptr) {
    LatestCompiler::compile_data_room(room);
    return;
  }
  InteractiveRoom<latest_version> start{interactive->initial_configuration, {}, interactive->enable_automerge_feature};
  CompileContext<latest_version> context =
      LatestCompiler::compile_data_room(LatestRoom(std::in_place_index<1>, std::move(start))).context;
  for (std::size_t index = 0; index < points.size(); ++index) {
    Commit<latest_version>& commit = interactive->commits[index];
    const HistoryPin pin = history_pin_of_point(context, util::hex_decode(commit.enclave_data_room_id), points[index]);
    if (util::hex_decode(commit.history_pin) != pin) commit.history_pin = util::hex_encode(pin);
    context = LatestCompiler::compile_commit(commit, std::move(context)).context;
  }
}

}  // namespace

DataScienceDataRoom upgrade_data_room_to_latest_versioned(DataScienceDataRoom room) {
  if (room.version() == latest_version) return room;
  const std::optional<std::vector<std::size_t>> points = pinned_points(room);
  room = upgrade_steps(std::move(room));
  if (points) {
    with_context(fmt::format("The room does not compile once upgraded to v{}: ", latest_version),
                 [&] { compile_upgraded(std::get<LatestRoom>(room), *points); });
  }
  return room;
}

}  // namespace tessel::data_science
