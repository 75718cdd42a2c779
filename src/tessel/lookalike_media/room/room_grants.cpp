#include "tessel/lookalike_media/room/room_grants.hpp"

#include "tessel/lookalike_media/room/computations.hpp"
#include "tessel/media/base_room.hpp"

namespace tessel::lookalike_media {
namespace {

using namespace media::grant_table;

bool audience_sizes_for_every_role(const LookalikeMediaRoomVersion& version) {
  return version.switches.has(RoomSwitch::AudienceSizesForEveryRole);
}
bool audience_sizes_for_advertisers(const LookalikeMediaRoomVersion& version) {
  return !audience_sizes_for_every_role(version);
}
bool agencies_edit_activated_audiences(const LookalikeMediaRoomVersion& version) {
  return version.switches.has(RoomSwitch::AgenciesEditActivatedAudiences);
}
bool advertisers_edit_activated_audiences(const LookalikeMediaRoomVersion& version) {
  return !agencies_edit_activated_audiences(version);
}

// kind, node, roles, condition
constexpr LookalikeMediaGrantRow grants[] = {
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
static_assert(media::well_formed<LookalikeMediaRoomVersion>(grants, participants),
              "lookalike rooms have neither data partners nor the model-quality participant");

bool audit_log_retrieval(const LookalikeMediaRoomSettings& room) { return room.enable_audit_log_retrieval; }
bool dev_computations(const LookalikeMediaRoomSettings& room) { return room.enable_dev_computations; }

// kind, node, roles, condition
constexpr LookalikeMediaSettingsGrantRow settings_grants[] = {
    {RetrieveAuditLog, {}, participants, audit_log_retrieval},
    {ExecuteDevelopmentCompute, {}, {Publisher}, dev_computations},
};
static_assert(media::well_formed<LookalikeMediaRoomSettings>(settings_grants, participants));

}  // namespace

std::span<const LookalikeMediaGrantRow> lookalike_media_grants() { return grants; }

std::span<const LookalikeMediaSettingsGrantRow> lookalike_media_settings_grants() { return settings_grants; }

}  // namespace tessel::lookalike_media
