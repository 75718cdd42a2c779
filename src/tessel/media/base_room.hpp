#pragma once

#include <string>
#include <vector>

#include <span>
#include <string_view>

#include "tessel/feature/media_features.hpp"
#include "tessel/media/room_context.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/media/room_graph.hpp"
#include "tessel/validation/validation_request.hpp"

// What media rooms share, over the room's features: the datasets and their ingestion, runs of
// computations that a family's node list names in their place (a node { .run = ... }), and the
// grants of the rooms with data partners, in runs that a family's table names in their place
// among its own rows (a row { media::base::grants }), or replaces by rows of its own where its
// rooms differ.
namespace tessel::media::base {

using Features = std::vector<std::string>;

// What a family's datasets differ in.
struct Datasets {
  int audiences_validation_version;  // the generator that validates the audiences
  validation::ValidationFlags audiences_validation_flags{};
  bool segments_required = false;
  std::string_view activated_audiences = "activated_audiences.json";  // the leaf of the activated audiences
  bool rate_limited_activated_audiences = false;                      // that leaf too takes the room's publishing limit
};

// The two attestation specifications, the audiences leaf and its validation nodes, the leaves
// "matching", "segments", "demographics" and "embeddings", and the leaf of the activated
// audiences; every dataset leaf with the publishing limit where the room's features ask for it.
// Throws CompileError for an attestation specification that does not decode.
void add_dataset_nodes(RoomContext& context, const Datasets& datasets);

// The ingestion of the demographics, the segments, the embeddings and the validated audiences,
// then of the matching data, and the copy of the audiences ingestion report; the ingestion
// scripts are the files "ingest_<dataset>" + `script_suffix` + ".py" of `script_folders`.
void add_ingestion_nodes(RoomContext& context, std::span<const std::string_view> script_folders,
                         std::string_view script_suffix = {});

// "compute_relevant_users", over the ingested embeddings and segments.
const std::vector<GraphNode>& relevant_users_nodes();

// The lookalike model: "prepare_training_data" over the ingested datasets, the relevant users and
// the overlap, then "score_users".
const std::vector<GraphNode>& lookalike_model_nodes();

inline bool no_data_partner(const Features& features) { return !feature::has_enable_data_partner_feature(features); }
inline bool advertiser_download(const Features& features) {
  return feature::has_enable_advertiser_audience_download_feature(features);
}
inline bool no_advertiser_download(const Features& features) { return !advertiser_download(features); }

using namespace grant_table;

// The debug copies of every Python node, in debug mode.
inline constexpr FeatureGrantRow debug_copy_grants[] = {
    {DebugCopies, {}, with_data_partners, feature::has_enable_debug_mode_feature},
};

// kind, node, roles, condition. The room itself and the overlap statistics.
inline constexpr FeatureGrantRow room_grants[] = {
    {RetrieveDataRoom, {}, with_data_partners},
    {UpdateDataRoomStatus, {}, {Advertiser, Publisher, Agency}},
    {RetrievePublishedDatasets, {}, with_data_partners},
    {Run, "compute_overlap_statistics", with_data_partners},
};

// The publisher's datasets.
inline constexpr FeatureGrantRow publisher_dataset_grants[] = {
    {Leaf, "matching", {Publisher}},
    {Leaf, "segments", {Publisher}},
    {Leaf, "demographics", {Publisher}},
    {Leaf, "embeddings", {Publisher}},
};

inline constexpr FeatureGrantRow audit_log_grants[] = {
    {RetrieveAuditLog, {}, with_data_partners},
};

// Development computations: the advertiser and the agency too where the advertiser may download
// audiences.
inline constexpr FeatureGrantRow development_grants[] = {
    {ExecuteDevelopmentCompute, {}, {Advertiser, Publisher, Agency}, advertiser_download},
    {ExecuteDevelopmentCompute, {}, {Publisher}, no_advertiser_download},
};

// The audiences dataset's owner is the data partner in rooms with data partners, else the
// advertiser: the copy of the ingestion report, then the validation report and the leaf.
inline constexpr FeatureGrantRow ingestion_report_grants[] = {
    {Run, "ingest_audiences_report", {DataPartner}, feature::has_enable_data_partner_feature},
    {Run, "ingest_audiences_report", {Advertiser}, no_data_partner},
};
inline constexpr FeatureGrantRow audiences_grants[] = {
    {Run, "audiences_validation_report", {DataPartner}, feature::has_enable_data_partner_feature},
    {Run, "audiences_validation_report", {Advertiser}, no_data_partner},
    {Leaf, "audiences", {DataPartner}, feature::has_enable_data_partner_feature},
    {Leaf, "audiences", {Advertiser}, no_data_partner},
};

// The whole base, in grant order: what a room grants before its computations.
inline constexpr FeatureGrantRow grants[] = {
    {debug_copy_grants},         // the debug copies
    {room_grants},               // the room and the overlap statistics
    {publisher_dataset_grants},  // the publisher's datasets
    {audit_log_grants},          // the audit log
    {development_grants},        // development computations
    {ingestion_report_grants},   // the audiences dataset's owner: its ingestion report,
    {audiences_grants},          // its validation report and its leaf
};

// The insights: run by the data partners too, read by the four roles.
inline constexpr FeatureGrantRow insights_grants[] = {
    {Execute, "compute_insights", with_data_partners, feature::has_enable_insights_feature},
    {Result, "compute_insights", participants, feature::has_enable_insights_feature},
};

// The model-quality participant's report, where the room gives it to that participant alone.
inline constexpr FeatureGrantRow model_quality_participant_grants[] = {
    {Run, "retrieve_model_quality_report", {ModelQuality}},
    {RetrieveDataRoom, {}, {ModelQuality}},
    {RetrievePublishedDatasets, {}, {ModelQuality}},
};

static_assert(well_formed<Features>(grants, every_role_but_model_quality) &&
              well_formed<Features>(insights_grants, every_role_but_model_quality) &&
              well_formed<Features>(model_quality_participant_grants, every_role));

}  // namespace tessel::media::base
