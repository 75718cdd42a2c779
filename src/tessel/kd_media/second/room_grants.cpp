#include "tessel/kd_media/second/room_grants.hpp"

namespace tessel::kd_media {
namespace {

using enum media::GrantKind;
using enum media::Role;
using namespace conditions;
using media::Roles;

constexpr Roles with_data_partners = media::every_role_but_model_quality;

// kind, node, roles, condition
constexpr KdMediaGrantRow environment_grants[] = {
    {Run, "lumq_media_dcr_python_env_report", media::every_role},
};
static_assert(media::well_formed<KdMediaRoomFacts>(environment_grants, media::every_role));

// kind, node, roles, condition. The audiences dataset's owner is the data partner in rooms with
// data partners, else the advertiser.
constexpr KdMediaGrantRow grants[] = {
    {Run, "audiences_validation", with_data_partners, debug},
    {Run, "audiences_validation_log", with_data_partners, debug},
    {Run, "matching_validation", with_data_partners, debug},
    {Run, "matching_validation_log", with_data_partners, debug},
    {Run, "segments_validation", with_data_partners, debug},
    {Run, "segments_validation_log", with_data_partners, debug},
    {Run, "demographics_validation", with_data_partners, debug},
    {Run, "demographics_validation_log", with_data_partners, debug},

    {RetrieveDataRoom, {}, with_data_partners},
    {UpdateDataRoomStatus, {}, {Advertiser, Publisher, Agency}},
    {RetrievePublishedDatasets, {}, with_data_partners},
    {Run, "compute_overlap_statistics", with_data_partners},
    {Leaf, "matching", {Publisher}},
    {Run, "matching_validation_report", {Publisher}},
    {Run, "matching_validation_env_report", {Publisher}, environment_per_dataset},
    {Leaf, "segments", {Publisher}},
    {Run, "segments_validation_report", {Publisher}},
    {Run, "segments_validation_env_report", {Publisher}, environment_per_dataset},
    {Leaf, "demographics", {Publisher}},
    {Run, "demographics_validation_report", {Publisher}},
    {Run, "demographics_validation_env_report", {Publisher}, environment_per_dataset},
    {Leaf, "embeddings", {Publisher}},
    {RetrieveAuditLog, {}, with_data_partners},
    {Run, "__validation_python_env_env_report", with_data_partners, shared_environment},

    {ExecuteDevelopmentCompute, {}, {Advertiser, Publisher, Agency}, download},
    {ExecuteDevelopmentCompute, {}, {Publisher}, no_download},

    {Run, "ingest_audiences_report", {DataPartner}, data_partner_ingestion_report},
    {Run, "audiences_validation_report", {DataPartner}, data_partner},
    {Run, "audiences_validation_report", {Advertiser}, no_data_partner},
    {Leaf, "audiences", {DataPartner}, data_partner},
    {Leaf, "audiences", {Advertiser}, no_data_partner},
};
static_assert(media::well_formed<KdMediaRoomFacts>(grants, media::every_role));

}  // namespace

std::span<const KdMediaGrantRow> kd_media_second_generation_environment_grants() { return environment_grants; }

std::span<const KdMediaGrantRow> kd_media_second_generation_grants() { return grants; }

}  // namespace tessel::kd_media
