/*
 * Holds who may do what in a lookalike room, as two constant tables. Rows of the first depend on
 * the room's version, rows of the second on its settings, and compile_nodes applies them in that
 * order. Where a switch changes the roles of a grant, two rows with opposite conditions stand for
 * the two cases.
 */
#include "tessel/lookalike_media/room/room_nodes.hpp"

#include "tessel/media/base_room.hpp"

namespace tessel::lookalike_media {
namespace {

using namespace media::grant_table;

bool audience_sizes_for_every_role(const RoomVersion& version) {
  return version.switches.has(RoomSwitch::AudienceSizesForEveryRole);
}
// The exact opposite of the condition above, so one of the two Execute rows for
// "compute_audience_sizes" applies and never both. The Result row has no condition and names
// Advertiser and Agency in either case.
bool audience_sizes_for_advertisers(const RoomVersion& version) { return !audience_sizes_for_every_role(version); }
bool agencies_edit_activated_audiences(const RoomVersion& version) {
  return version.switches.has(RoomSwitch::AgenciesEditActivatedAudiences);
}
// With the switch off the leaf "activated_audiences.json" goes to Advertiser alone, with it on to
// Advertiser and Agency. Since Advertiser stands in both rows, overlapping conditions would grant
// it twice.
bool advertisers_edit_activated_audiences(const RoomVersion& version) {
  return !agencies_edit_activated_audiences(version);
}

// kind, node, roles, condition
constexpr GrantRow grants[] = {
    {RetrieveDataRoom, {}, participants},
    {RetrievePublishedDatasets, {}, participants},
    {UpdateDataRoomStatus, {}, {Advertiser, Publisher, Agency}},
    {Run, "consentless_overlap_insights", participants},
    {Execute, "compute_audience_sizes", {Advertiser, Agency}, audience_sizes_for_advertisers},
    {Execute, "compute_audience_sizes", participants, audience_sizes_for_every_role},
    {Result, "compute_audience_sizes", {Advertiser, Agency}},
    {Run, "modelled_audience_insights", {Advertiser, Agency}},
    {Run, "view_activated_audiences", {Advertiser, Agency}},
    {Run, "modelled_audience_insights_view", {Publisher}},
    {Run, "get_lookalike_audience", {Publisher}},
    {Run, "view_published_activated_audiences", {Publisher}},
    {Leaf, "activated_audiences.json", {Advertiser}, advertisers_edit_activated_audiences},
    {Leaf, "activated_audiences.json", {Advertiser, Agency}, agencies_edit_activated_audiences},
    {Leaf, "audiences", {Advertiser}},
    {Run, "audiences_validation_report", {Advertiser}},
    {media::base::publisher_dataset_grants},
    {Run, "ingest_audiences_report", {Advertiser, Agency}, separate_audiences_ingestion},
};
// Checked at compile time, so a malformed row stops the build instead of reaching a room.
static_assert(media::well_formed<RoomVersion>(grants, participants),
              "lookalike rooms have neither data partners nor the model-quality participant");

// These conditions take the settings where those above take the version, which is why their rows
// need a table of their own type.
bool audit_log_retrieval(const RoomSettings& room) { return room.enable_audit_log_retrieval; }
bool dev_computations(const RoomSettings& room) { return room.enable_dev_computations; }

// kind, node, roles, condition
constexpr SettingsGrantRow settings_grants[] = {
    {RetrieveAuditLog, {}, participants, audit_log_retrieval},
    {ExecuteDevelopmentCompute, {}, {Publisher}, dev_computations},
};
static_assert(media::well_formed<RoomSettings>(settings_grants, participants));

}  // namespace

// The span views an array with static storage, so it stays valid for the whole run.
std::span<const GrantRow> room_grant_table() { return grants; }

std::span<const SettingsGrantRow> settings_grant_table() { return settings_grants; }

}  // namespace tessel::lookalike_media
