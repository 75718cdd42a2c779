#pragma once

#include <span>
#include <string_view>

#include "tessel/media/participants.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/media_insights/document_version.hpp"
#include "tessel/media_insights/room/room_scripts.hpp"
#include "tessel/validation/validation_request.hpp"

// What a compute version's room takes from its own version (its row of versions.def):
// everything else is built alike.
namespace tessel::media_insights {

struct GraphFacts;
using GrantRow = media::GrantRowOn<GraphFacts>;

// A version's grant table: the room's grants, the debug copies' first, in grant order.
using RoomGrants = std::span<const GrantRow> (*)();

struct RoomVersion {
  int version;
  std::string_view package_edition;           // the archive of the node "lumq_media_dcr"
  std::span<const std::string_view> scripts;  // the script folders, newest first (room/room_scripts.hpp)
  RoomGrants grants;
  // The generator that validates the audiences.
  int audiences_validation_version;
  Switches switches;

  // The audiences generator's flags: from the switch ParquetAudiences the validated copy is
  // "dataset.parquet".
  constexpr validation::ValidationFlags audiences_validation_flags() const {
    return {.write_parquet = switches.has(Switch::ParquetAudiences)};
  }
  // The fixed participant who gets the model-quality report, or empty.
  constexpr std::string_view model_quality_email() const {
    return switches.has(Switch::ModelQualityParticipant) ? media::model_quality_email : std::string_view{};
  }
};

// The room of the columns of a row of versions.def, as the table and each version's own unit
// read it: its switches are its document version's.
#define TESSEL_MEDIA_INSIGHTS_ROW(version_, edition, scripts_, grants_, generator, changes)                          \
  ::tessel::media_insights::RoomVersion {                                                                            \
    .version = version_, .package_edition = edition, .scripts = ::tessel::media_insights::script_folders_##scripts_, \
    .grants = ::tessel::media_insights::grant_table_##grants_, .audiences_validation_version = generator,            \
    .switches = ::tessel::media_insights::DocumentVersionOf<version_>::row.switches                                  \
  }

// The room of compute version V: defined in V's own unit only (per_version/compiler.cpp.in),
// from the row the build gives it, so that a version's compile reads its row without the
// whole table.
template <int V>
const RoomVersion& own_row();

// The grant table of v0 and v1 rooms (v0/room_grants.cpp).
std::span<const GrantRow> grant_table_v0();

// The grant table of the rooms from v2 on, which have data partners; from the switch
// ModelQualityParticipant the model-quality report goes to the platform's participant alone
// (v2/room_grants.cpp).
std::span<const GrantRow> grant_table_v2();

}  // namespace tessel::media_insights
