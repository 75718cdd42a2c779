/*
 * Assembles the complete v0 room in one builder: static content and attestation, datasets and
 * their ingestion, the computations each room has, those its features call for, and finally debug
 * copies, grants and authentication. Every step appends to the same builder, and nodes find each
 * other by name, so a computation may name an input that a later step adds. The feature tests sit
 * in the top function and around the two advertiser downloads, and a group must run whenever
 * another group reads its nodes.
 */
#include "tessel/kd_media/v0/node_graph.hpp"

#include <string>
#include <utility>
#include <vector>

#include "tessel/feature/media_features.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/kd_media/v0/config_file.hpp"
#include "tessel/kd_media/v0/room_grants.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace tessel::kd_media {
namespace {

using media::InputMount;
using media::output_of;

// The generator that validates the audiences dataset, and its flags.
constexpr int audiences_validation_version = 7;
constexpr validation::ValidationFlags audiences_validation_flags{.write_parquet = true};

// For computations whose script has the node's own name; node_builders.cpp has a helper with a
// separate script argument, and both are local to their files. `file_name` is "run.py" except for
// "get_audiences_for_publisher".
void add_computation(KdMediaGraphBuilder& builder, const std::string& name, std::vector<InputMount> inputs,
                     const std::string& file_name = "run.py") {
  media::add_script_node(builder, name, "kd_media/v0/" + name + ".py", std::move(inputs), true, file_name);
}

// Adds the leaves that the ingestion nodes read, with the validation nodes of the audiences right
// after their leaf.
void add_datasets(KdMediaGraphBuilder& builder) {
  const media::ComputeFields& compute = builder.compute;
  // Applies to the five datasets; "audiences.json" is passed false whatever the feature says.
  const bool rate_limited = feature::has_enable_rate_limiting_on_publish_dataset_feature(builder.features);
  // When matching ids are hashed, the audiences are checked as SHA-256 hex even if
  // `matching_id_format` names another format; without hashing, that format is used as it is.
  const validation::ValidationConfigV0 audiences_rules = validation::build_audiences_dataset_validation(
      compute.hash_matching_id_with ? feature::FormatType::HashSha256Hex : compute.matching_id_format);
  media::add_leaf(builder, "audiences", true, rate_limited);
  // This builder does not take the room context, so it gets the two enclaves and the element list
  // explicitly and adds its nodes to the same room.
  validation::build_audiences_validation_nodes(audiences_validation_version, audiences_validation_flags,
                                               audiences_rules,
                                               {.static_content = builder.driver_enclave(),
                                                .python = builder.python_enclave()},
                                               builder.elements);
  media::add_leaf(builder, "matching", true, rate_limited);
  media::add_leaf(builder, "segments", false, rate_limited);
  media::add_leaf(builder, "demographics", false, rate_limited);
  media::add_leaf(builder, "embeddings", false, rate_limited);
  media::add_leaf(builder, "audiences.json", false, false);
}

// Provides the "ingest_" nodes that the computations read instead of the raw leaves.
void add_ingestion(KdMediaGraphBuilder& builder) {
  // The dataset name yields both node and script: "segments" gives "ingest_segments" and
  // kd_media/v0/ingest_segments.py. The element type is std::string because "ingest_" + dataset
  // would not compile with two character pointers.
  for (const std::string dataset : {"demographics", "segments", "embeddings", "audiences"}) {
    media::add_dataset_ingest_node(builder, "ingest_" + dataset,
                                   media::script_text("kd_media/v0/ingest_" + dataset + ".py"), dataset,
                                   dataset == "audiences");
  }
  // Matching stays out of the loop because it has a builder of its own, which takes no dataset
  // name.
  media::add_ingest_matching_node(builder, media::script_text("kd_media/v0/ingest_matching.py"));
  media::add_ingest_audiences_report_node(builder);
}

// Added without a feature test: the lookalike, insights and audience groups all read
// "compute_relevant_users" and "compute_overlap", so these must be in every room.
void add_overlap_computations(KdMediaGraphBuilder& builder) {
  add_computation(builder, "compute_relevant_users",
                  {output_of("ingest_embeddings"), output_of("ingest_segments"), output_of("ingest_matching"),
                   package_archive_mount()});
  add_computation(builder, "compute_overlap",
                  {output_of("ingest_matching"), output_of("ingest_audiences"), package_archive_mount()});
  add_computation(builder, "compute_overlap_statistics",
                  {output_of("compute_overlap"), package_archive_mount(), config_mount()});
  add_computation(builder, "get_data_attributes",
                  {output_of("ingest_demographics"), output_of("ingest_segments"), package_archive_mount(),
                   config_mount()});
}

// Relies on `add_audience_computations` running too: "score_users" reads
// "create_audience_user_list", and several nodes here read the two parameters added there.
// Lookalike audiences imply that group, so the inputs are present.
void add_lookalike_computations(KdMediaGraphBuilder& builder) {
  add_computation(builder, "prepare_user_data",
                  {output_of("ingest_demographics"), output_of("ingest_segments"), output_of("ingest_embeddings"),
                   output_of("compute_relevant_users"), output_of("ingest_matching"), output_of("compute_overlap"),
                   package_archive_mount(), config_mount()});
  add_computation(builder, "score_users",
                  {output_of("create_audience_user_list"), output_of("prepare_user_data"), package_archive_mount(),
                   config_mount()});
  add_score_users_for_model_evaluation_node(builder);
  add_estimate_audience_size_for_advertiser_lal_node(builder);
  add_estimate_audience_size_for_publisher_lal_node(builder);
  add_lookalike_audience_statistics_node(builder);
  add_get_audience_user_list_for_publisher_lal_node(builder);
  add_create_audience_user_list_lal_node(builder);
  add_run_create_audience_user_list_lal_node(builder);
  // Being inside the lookalike group, this amounts to lookalike and download together.
  if (feature::has_enable_advertiser_audience_download_feature(builder.features)) {
    add_get_audience_user_list_for_advertiser_lal_node(builder);
  }
}

// Runs for lookalike, remarketing or rule-based audiences, and once even if a room has several of
// them.
void add_audience_computations(KdMediaGraphBuilder& builder) {
  media::add_parameter(builder, "generate_audience.json");
  // Only lookalike nodes read this parameter, but it is added here for every room with audiences;
  // adding it in the lookalike group as well would create it twice.
  media::add_parameter(builder, "lal_audience.json");
  add_computation(builder, "get_audiences_for_advertiser",
                  {output_of("audiences.json"), output_of("compute_overlap"), config_mount(),
                   package_archive_mount()});
  // The one computation here whose script is mounted under a name other than the default "run.py".
  add_computation(builder, "get_audiences_for_publisher",
                  {output_of("audiences.json"), config_mount(), package_archive_mount()}, "view.py");
  add_get_audience_user_list_for_publisher_node(builder);
  add_create_audience_user_list_node(builder);
  add_run_create_audience_user_list_node(builder);
  add_estimate_audience_size_for_advertiser_node(builder);
  add_estimate_audience_size_for_publisher_node(builder);
  if (feature::has_enable_advertiser_audience_download_feature(builder.features)) {
    add_get_audience_user_list_for_advertiser_node(builder);
  }
}

}  // namespace

// Expects a builder with its compute, features and enclave ids already set, and fills it in place.
void build_kd_media_v0_node_graph(KdMediaGraphBuilder& builder) {
  const media::ComputeFields& compute = builder.compute;
  const std::vector<std::string>& features = builder.features;
  // The content depends on the model evaluation settings and the features, so two rooms of the
  // same version can have different configurations. The node name is the one `config_mount` refers
  // to.
  media::add_static_content_node(
      builder, "config.json", serialize_kd_media_config_json(kd_media_dcr_config(compute.model_evaluation, features)));
  // Node name and mount path differ; `package_archive_mount` maps this name to the .tar.gz path.
  media::add_static_content_node(builder, "lumq_media_dcr",
                                 std::string(feature::package_archive(kd_media_v0_package_edition)));
  media::add_attestation_specification(builder, builder.driver_attestation_id, compute.driver_enclave_specification);
  media::add_attestation_specification(builder, builder.python_attestation_id, compute.python_enclave_specification);
  add_datasets(builder);
  add_ingestion(builder);
  add_overlap_computations(builder);

  const bool lookalike = feature::has_enable_lookalike_audiences_feature(features);
  // Includes lookalike so that its group has the nodes it reads. With remarketing alone,
  // `lookalike` is false and `audiences` true, and only the audience group is added.
  const bool audiences = lookalike || feature::has_enable_remarketing_feature(features) ||
                         feature::has_enable_rule_based_audiences_feature(features);
  if (lookalike) add_lookalike_computations(builder);
  if (feature::has_enable_insights_feature(features)) {
    add_computation(builder, "compute_insights",
                    {output_of("compute_relevant_users"), output_of("compute_overlap"), output_of("ingest_matching"),
                     output_of("ingest_demographics"), output_of("ingest_segments"), package_archive_mount(),
                     config_mount()});
  }
  if (audiences) add_audience_computations(builder);
  if (feature::has_lookalike_audiences_model_performance_evaluation_feature(features)) {
    add_retrieve_model_quality_report_node(builder);
  }
  // Comes after every computation has been added, so the copies are made with the room's nodes in
  // place.
  if (feature::has_enable_debug_mode_feature(features)) media::add_debug_copies(builder);
  // The grants are chosen from the same features as the nodes, so a condition changed above has to
  // be matched there, or a grant could name a node that the room does not have.
  media::grant_role_permissions(builder, kd_media_v0_grants(features));
  media::add_authentication_method(builder);
}

}  // namespace tessel::kd_media
