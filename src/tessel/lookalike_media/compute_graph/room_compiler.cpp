#include "tessel/lookalike_media/compute_graph/room_compiler.hpp"

#include <utility>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/json/json.hpp"
#include "tessel/lookalike_media/compute_graph/computations.hpp"
#include "tessel/lookalike_media/shared/version_table.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/media/room_graph.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace tessel::lookalike_media {
namespace {

using media::execute_permission;
using media::grant;
using media::result_permission;

struct ComputeConfig {
  std::optional<feature::ModelEvaluationConfig> model_evaluation;  // null when absent
  bool enable_debug_mode = false;
};

constexpr auto describe(json::Type<ComputeConfig>) {
  return json::record("ComputeConfig", json::field("modelEvaluation", &ComputeConfig::model_evaluation),
                      json::field("enableDebugMode", &ComputeConfig::enable_debug_mode));
}

// The generator that validates the audiences of every lookalike room.
constexpr int lookalike_audiences_validation_generator = 2;

// The computations whose log and timer report a room in debug mode copies, in this order.
constexpr std::string_view debug_copied_nodes[] = {"compute_relevant_users",
                                                   "prepare_training_data",
                                                   "score_users",
                                                   "ingest_matching",
                                                   "ingest_audiences",
                                                   "ingest_demographics",
                                                   "ingest_embeddings",
                                                   "ingest_segments",
                                                   "overlap_basic",
                                                   "compute_audience_sizes",
                                                   "consentless_overlap_insights",
                                                   "modelled_audience_insights",
                                                   "create_activated_audiences"};
constexpr std::string_view model_quality_report = "retrieve_model_quality_report";

media::ComputeFields room_fields(const LookalikeMediaComputeFields& compute) {
  media::ComputeFields fields;
  static_cast<media::Participants&>(fields) = compute;
  static_cast<media::Enclaves&>(fields) = compute;
  fields.matching_id_format = compute.matching_id_format;
  fields.hash_matching_id_with = compute.hash_matching_id_with;
  fields.model_evaluation = compute.model_evaluation;
  fields.rate_limit_publish_data_window_seconds = compute.rate_limit_publish_data_window_seconds;
  fields.rate_limit_publish_data_num_per_window = compute.rate_limit_publish_data_num_per_window;
  return fields;
}

struct NodeSet {
  media::RoomContext& context;
  const LookalikeMediaComputeFields& compute;
  const LookalikeMediaComputeVersion& version;

  bool has(std::string_view feature) const { return feature::has_feature(context.features, feature); }

  std::string script(std::string_view name) const {
    return media::script_path_in_folders(version.script_folders, std::string(name) + "_script");
  }

  void build() const {
    const bool rate_limited = feature::has_enable_rate_limiting_on_publish_dataset_feature(context.features);
    const bool model_quality = has(feature::enable_model_performance_evaluation_feature);
    const bool debug = feature::has_enable_debug_mode_feature(context.features);

    context.elements.push_back(feature::attestation_specification_element(compute.driver_enclave_specification));
    context.elements.push_back(feature::attestation_specification_element(compute.python_enclave_specification));

    const validation::ValidationConfigV0 audiences_rules = validation::build_audiences_dataset_validation(
        compute.hash_matching_id_with ? feature::FormatType::HashSha256Hex : compute.matching_id_format);
    media::add_leaf(context, "audiences", true, rate_limited);
    validation::build_audiences_validation_nodes(
        lookalike_audiences_validation_generator, {}, audiences_rules,
        {.static_content = context.driver_enclave(), .python = context.python_enclave()}, context.elements);
    media::add_leaf(context, "matching", true, rate_limited);
    media::add_leaf(context, "segments", true, rate_limited);
    media::add_leaf(context, "demographics", false, rate_limited);
    media::add_leaf(context, "embeddings", false, rate_limited);
    media::add_leaf(context, "activated_audiences.json", false,
                    rate_limited && version.rate_limited_activated_audiences);

    for (const char* dataset : {"demographics", "segments", "embeddings", "audiences"}) {
      const std::string leaf = dataset;
      media::add_dataset_ingest_node(context, "ingest_" + leaf, media::script_text(script("ingest_" + leaf)), leaf,
                                     leaf == "audiences");
    }
    media::add_ingest_matching_node(context, media::script_text(script("ingest_matching")));
    media::add_ingest_audiences_report_node(context);

    media::add_static_content_node(context, "lumq_media_dcr", feature::package_archive(version.package_edition));
    media::add_static_content_node(context, "lm_dcr_config.json", lookalike_media_compute_config(compute));

    media::add_graph_nodes(context, lookalike_media_compute_computations(), version.script_folders);

    if (debug) {
      std::vector<std::string> copied(std::begin(debug_copied_nodes), std::end(debug_copied_nodes));
      if (model_quality) copied.emplace_back(model_quality_report);
      std::vector<media::RolePermissionGrant> debug_grants;
      for (const std::string& name : copied) {
        media::add_debug_copy_nodes(context, name);
        for (media::RolePermissionGrant& copy_grant : media::debug_copy_grants(name)) {
          debug_grants.push_back(std::move(copy_grant));
        }
      }
      media::grant_role_permissions(context, std::move(debug_grants));
    }

    // The fixed grants are those of room v2: one table for every lookalike room.
    media::grant_role_permissions(context, lookalike_media_grants(room_row(2)));
    if (model_quality) {
      const std::string report(model_quality_report);
      media::grant_role_permissions(
          context, {grant(execute_permission(report), "apog"), grant(result_permission(report), "apog")});
    }
    if (has(feature::enable_audit_log_retrieval_feature)) {
      media::grant_role_permissions(context, {grant({messages::RetrieveAuditLogPermission{}}, "apog")});
    }
    if (has(feature::enable_dev_computations_feature)) {
      media::grant_role_permissions(context, {grant({messages::ExecuteDevelopmentComputePermission{}}, "p")});
    }

    media::add_authentication_method(context);
  }
};

}  // namespace

std::string lookalike_media_compute_config(const LookalikeMediaComputeFields& compute) {
  return json::write(
      ComputeConfig{.model_evaluation = compute.model_evaluation, .enable_debug_mode = compute.enable_debug_mode});
}

media::MediaRoom compile_lookalike_media_compute_room(const LookalikeMediaComputeFields& compute,
                                                      const std::vector<std::string>& features,
                                                      const LookalikeMediaComputeVersion& version) {
  const media::ComputeFields fields = room_fields(compute);
  return media::compile_media_room(fields, std::nullopt, features, media::MediaRoomFrame{},
                                   [&](media::RoomContext& context) {
                                     NodeSet{context, compute, version}.build();
                                   });
}

}  // namespace tessel::lookalike_media
