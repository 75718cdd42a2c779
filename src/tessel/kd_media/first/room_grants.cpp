#include "tessel/kd_media/first/room_grants.hpp"

namespace tessel::kd_media {
namespace {

using enum media::GrantKind;
using enum media::Role;
using namespace conditions;
using media::Roles;

constexpr Roles with_data_partners = media::every_role_but_model_quality;

// kind, node, roles, condition. The audiences dataset's owner is the data partner in rooms with
// data partners, else the advertiser.
constexpr KdMediaGrantRow grants[] = {
    {RetrieveDataRoom, {}, with_data_partners},
    {UpdateDataRoomStatus, {}, {Advertiser, Publisher, Agency}},
    {RetrievePublishedDatasets, {}, with_data_partners},
    {Run, "compute_overlap_statistics", with_data_partners},
    {Leaf, "matching", {Publisher}},
    {Leaf, "segments", {Publisher}},
    {Leaf, "demographics", {Publisher}},
    {Leaf, "embeddings", {Publisher}},
    {RetrieveAuditLog, {}, with_data_partners},
    {ExecuteDevelopmentCompute, {}, {Advertiser, Publisher, Agency}, download},
    {ExecuteDevelopmentCompute, {}, {Publisher}, no_download},
    {Run, "ingest_audiences_report", {DataPartner}, data_partner},
    {Run, "ingest_audiences_report", {Advertiser}, no_data_partner},
    {Run, "audiences_validation_report", {DataPartner}, data_partner},
    {Run, "audiences_validation_report", {Advertiser}, no_data_partner},
    {Leaf, "audiences", {DataPartner}, data_partner},
    {Leaf, "audiences", {Advertiser}, no_data_partner},
};
static_assert(media::well_formed<KdMediaRoomFacts>(grants, media::every_role));

}  // namespace

std::span<const KdMediaGrantRow> kd_media_first_generation_grants() { return grants; }

}  // namespace tessel::kd_media
