#include "tessel/kd_media/second/node_graph.hpp"

#include "tessel/kd_media/room/room_grants.hpp"
#include "tessel/media/base_room.hpp"

namespace tessel::kd_media {
namespace {

using namespace media::grant_table;
using namespace conditions;

// The validated datasets and their logs, in debug mode.
constexpr media::FeatureGrantRow validated_debug_grants[] = {
    {Run, "audiences_validation", with_data_partners, debug},
    {Run, "audiences_validation_log", with_data_partners, debug},
    {Run, "matching_validation", with_data_partners, debug},
    {Run, "matching_validation_log", with_data_partners, debug},
    {Run, "segments_validation", with_data_partners, debug},
    {Run, "segments_validation_log", with_data_partners, debug},
    {Run, "demographics_validation", with_data_partners, debug},
    {Run, "demographics_validation_log", with_data_partners, debug},
};

// kind, node, roles, condition. The publisher's datasets with their validation reports take the
// place of the base rooms' publisher datasets; the audiences ingestion report goes to the data
// partners alone, and only where the version says.
constexpr GrantRow grants[] = {
    {Run, "lumq_media_dcr_python_env_report", media::every_role},
    {media::base::debug_copy_grants},
    {validated_debug_grants},

    {media::base::room_grants},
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
    {media::base::audit_log_grants},
    {Run, "__validation_python_env_env_report", with_data_partners, shared_environment},
    {media::base::development_grants},
    {Run, "ingest_audiences_report", {DataPartner}, data_partner_ingestion_report},
    {media::base::audiences_grants},

    {computation_grants},
};
static_assert(media::well_formed<RoomFacts>(grants, media::every_role));

}  // namespace

std::span<const GrantRow> second_generation_grants() { return grants; }

}  // namespace tessel::kd_media
