#include "tessel/media_insights/v0/room_nodes.hpp"

#include <string>
#include <utility>

#include "tessel/error.hpp"
#include "tessel/feature/compute_permissions.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/media_insights/v0/dcr_config.hpp"
#include "tessel/media_insights/v0/node_builders.hpp"
#include "tessel/messages/attestation_specification.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/util/base64.hpp"
#include "tessel/validation/audiences_validation.hpp"
#include "tessel/validation/generators.hpp"
#include "tessel/validation/node_names.hpp"

namespace tessel::media_insights {
namespace {

// The version of the validation generator that checks the audiences.
constexpr int audiences_validation_version = 2;

const InputMount archive_mount{"lumq_media_dcr.tar.gz", "lumq_media_dcr"};
const InputMount config_mount{"lm_dcr_config.json", "lm_dcr_config.json"};

// The features the room's shape depends on.
struct RoomFeatures {
  bool debug = false;
  bool retargeting = false;
  bool insights = false;
  bool lookalike = false;
  bool rate_limited = false;
  bool model_quality = false;
  bool audiences() const { return lookalike || retargeting; }
};

RoomFeatures room_features(const std::vector<std::string>& features) {
  return {.debug = feature::has_enable_debug_mode_feature(features),
          .retargeting = feature::has_enable_retargeting_feature(features),
          .insights = feature::has_enable_insights_feature(features),
          .lookalike = feature::has_enable_lookalike_feature(features),
          .rate_limited = feature::has_enable_rate_limiting_on_publish_dataset_feature(features),
          .model_quality = feature::has_enable_model_performance_evaluation_feature(features)};
}

void add_attestation_specification(MediaInsightsCompileContext& context, std::string id,
                                   const feature::EnclaveSpecificationV0& specification) {
  const std::string bytes = with_context("Failed to decode attestation specification: ", [&] {
    return util::base64_decode(specification.attestation_proto_base64);
  });
  context.elements.push_back(
      {.id = std::move(id), .element = proto::decode_length_delimited<messages::AttestationSpecification>(bytes)});
}

void add_leaf(MediaInsightsCompileContext& context, const std::string& name, bool is_required, bool rate_limited) {
  messages::ComputeNode node{.node_name = name};
  node.node = messages::ComputeNodeLeaf{.is_required = is_required};
  if (rate_limited) {
    const MediaInsightsComputeFields& compute = context.compute;
    node.rate_limiting = messages::RateLimitingConfig{
        .method = messages::WindowRateLimitingConfig{
            .time_window_seconds = compute.rate_limit_publish_data_window_seconds,
            .num_max_executions = compute.rate_limit_publish_data_num_per_window}};
  }
  context.elements.push_back({.id = name, .element = std::move(node)});
}

void add_parameter(MediaInsightsCompileContext& context, const std::string& name) {
  messages::ComputeNode node{.node_name = name};
  node.node = messages::ComputeNodeParameter{.is_required = true};
  context.elements.push_back({.id = name, .element = std::move(node)});
}

// The mount of a node's input that stands under its own name.
InputMount output_of(const std::string& node) { return {node, node}; }

// The script node `name` + "_script.py" with the resource `script`, then the Python node
// `name` that runs it as /input/`file_name` over the mounts that follow.
void add_script_node(MediaInsightsCompileContext& context, const std::string& name, std::string_view script,
                     std::vector<InputMount> inputs, bool no_resource_settings, std::string file_name = "run.py") {
  const std::string script_node = name + "_script.py";
  add_static_content_node(context, script_node, script_text(script));
  std::vector<InputMount> mounts{{file_name, script_node}};
  for (InputMount& input : inputs) mounts.push_back(std::move(input));
  add_python_compute_node(context, {.mounts = std::move(mounts),
                                    .name = name,
                                    .script_path = "/input/" + file_name,
                                    .no_resource_settings = no_resource_settings});
}

std::string v0_script(std::string_view node) { return "media_insights/v0/" + std::string(node) + ".py"; }

RolePermissionGrant grant(messages::Permission permission, bool advertiser, bool publisher, bool observer,
                          bool agency) {
  return {std::move(permission), advertiser, publisher, observer, agency};
}

messages::Permission exec(const std::string& node) { return feature::new_execute_compute_permission(node); }
messages::Permission result(const std::string& node) { return feature::new_retrieve_compute_result_permission(node); }
messages::Permission leaf(const std::string& node) { return feature::new_leaf_crud_permission(node); }

std::vector<RolePermissionGrant> base_grants() {
  const std::string report = validation::format_validation_report_node_id("audiences");
  return {grant({messages::RetrieveDataRoomPermission{}}, true, true, true, true),
          grant({messages::RetrievePublishedDatasetsPermission{}}, true, true, true, true),
          grant({messages::UpdateDataRoomStatusPermission{}}, true, true, false, true),
          grant(exec("compute_overlap_statistics"), true, true, true, true),
          grant(result("compute_overlap_statistics"), true, true, true, true),
          grant(leaf("audiences"), true, false, false, false),
          grant(exec(report), true, false, false, false),
          grant(result(report), true, false, false, false),
          grant(leaf("matching"), false, true, false, false),
          grant(leaf("segments"), false, true, false, false),
          grant(leaf("demographics"), false, true, false, false),
          grant(leaf("embeddings"), false, true, false, false),
          grant(exec("ingest_audiences_report"), true, false, false, true),
          grant(result("ingest_audiences_report"), true, false, false, true),
          grant({messages::RetrieveAuditLogPermission{}}, true, true, true, true),
          grant({messages::ExecuteDevelopmentComputePermission{}}, false, true, false, false)};
}

std::vector<RolePermissionGrant> insights_grants() {
  return {grant(exec("compute_insights"), true, true, true, true),
          grant(result("compute_insights"), true, true, true, true)};
}

std::vector<RolePermissionGrant> audiences_grants() {
  return {grant(exec("get_audiences_for_publisher"), false, true, false, false),
          grant(result("get_audiences_for_publisher"), false, true, false, false),
          grant(leaf("activated_audiences.json"), true, false, false, true),
          grant(exec("compute_available_audiences"), true, true, true, true),
          grant(result("compute_available_audiences"), true, false, false, true),
          grant(exec("get_audiences_for_advertiser"), true, false, false, true),
          grant(result("get_audiences_for_advertiser"), true, false, false, true),
          grant(exec("get_audience_user_list"), false, true, false, false),
          grant(result("get_audience_user_list"), false, true, false, false)};
}

std::vector<RolePermissionGrant> model_quality_grants() {
  return {grant(exec("retrieve_model_quality_report"), true, true, true, true),
          grant(result("retrieve_model_quality_report"), true, true, true, true)};
}

void add_audiences_nodes(MediaInsightsCompileContext& context, const RoomFeatures& features) {
  add_script_node(context, "get_audiences_for_advertiser", v0_script("get_audiences_for_advertiser"),
                  {output_of("activated_audiences.json"), output_of("compute_available_audiences"), config_mount},
                  true);
  add_script_node(context, "get_audiences_for_publisher", v0_script("get_audiences_for_publisher"),
                  {output_of("activated_audiences.json"), config_mount}, true, "view.py");
  std::vector<InputMount> available{};
  if (features.retargeting) available.push_back(output_of("overlap_basic"));
  if (features.lookalike) available.push_back(output_of("score_users"));
  available.push_back(archive_mount);
  available.push_back(config_mount);
  add_script_node(context, "compute_available_audiences", v0_script("compute_available_audiences"),
                  std::move(available), true);

  const std::string user_list = "get_audience_user_list";
  const std::string user_list_script = user_list + "_script.py";
  add_static_content_node(context, user_list_script, script_text(v0_script(user_list)));
  add_parameter(context, "requested_audience.json");
  std::vector<InputMount> mounts{{"run.py", user_list_script}, output_of("activated_audiences.json"),
                                 output_of("requested_audience.json"), archive_mount, config_mount};
  if (features.lookalike) mounts.push_back(output_of("persist_lookalike_audience_users"));
  if (features.retargeting) mounts.push_back(output_of("overlap_basic"));
  add_python_compute_node(context, {.mounts = std::move(mounts),
                                    .name = user_list,
                                    .script_path = "/input/run.py",
                                    .no_resource_settings = true});
}

}  // namespace

void build_media_insights_nodes(MediaInsightsCompileContext& context, const MediaInsightsRoomVersion& version) {
  const MediaInsightsComputeFields& compute = context.compute;
  const RoomFeatures features = room_features(context.features);

  add_static_content_node(context, "lm_dcr_config.json",
                          serialize_media_insights_dcr_config(media_insights_dcr_config(
                              compute.model_evaluation, context.features, version.writes_hide_absolute_values)));
  add_static_content_node(context, "lumq_media_dcr", std::string(feature::package_archive(version.package_edition)));
  add_attestation_specification(context, context.driver_attestation_id, compute.driver_enclave_specification);
  add_attestation_specification(context, context.python_attestation_id, compute.python_enclave_specification);

  const validation::ValidationConfigV0 audiences_rules = validation::build_audiences_dataset_validation(
      compute.hash_matching_id_with ? feature::FormatType::HashSha256Hex : compute.matching_id_format);
  add_leaf(context, "audiences", true, features.rate_limited);
  validation::build_validation_nodes(
      audiences_validation_version,
      {.table_name = "audiences",
       .input = "audiences",
       .rules = audiences_rules,
       .enclaves = {.static_content = context.driver_enclave(), .python = context.python_enclave()},
       .flags = {}},
      context.elements);
  add_leaf(context, "matching", true, features.rate_limited);
  add_leaf(context, "segments", false, features.rate_limited);
  add_leaf(context, "demographics", false, features.rate_limited);
  add_leaf(context, "embeddings", false, features.rate_limited);
  add_leaf(context, "activated_audiences.json", false, false);

  for (const char* dataset : {"demographics", "segments", "embeddings", "audiences"}) {
    const std::string name = std::string("ingest_") + dataset;
    add_dataset_ingest_node(context, name, script_text(v0_script(name)), dataset, name == "ingest_audiences");
  }
  add_ingest_matching_node(context);
  add_ingest_audiences_report_node(context);

  add_script_node(context, "compute_relevant_users", v0_script("compute_relevant_users"),
                  {output_of("ingest_embeddings"), output_of("ingest_segments"), archive_mount, config_mount}, false);
  add_script_node(context, "overlap_basic", version.overlap_basic_script,
                  {output_of("ingest_matching"), output_of("ingest_audiences"), archive_mount, config_mount}, false);
  add_script_node(context, "compute_overlap_statistics", v0_script("compute_overlap_statistics"),
                  {output_of("overlap_basic"), archive_mount, config_mount}, false);

  if (features.lookalike) {
    add_script_node(context, "prepare_training_data", v0_script("prepare_training_data"),
                    {output_of("ingest_demographics"), output_of("ingest_segments"), output_of("ingest_embeddings"),
                     output_of("compute_relevant_users"), output_of("ingest_matching"), output_of("overlap_basic"),
                     archive_mount, config_mount},
                    false);
    add_script_node(context, "score_users", v0_script("score_users"),
                    {output_of("prepare_training_data"), archive_mount, config_mount}, true);
    add_script_node(context, "persist_lookalike_audience_users", v0_script("persist_lookalike_audience_users"),
                    {output_of("activated_audiences.json"), output_of("score_users"), archive_mount, config_mount},
                    true);
  }
  if (features.insights) {
    add_script_node(context, "compute_insights", version.compute_insights_script,
                    {output_of("compute_relevant_users"), output_of("overlap_basic"), output_of("ingest_audiences"),
                     output_of("ingest_matching"), output_of("ingest_demographics"), output_of("ingest_segments"),
                     archive_mount, config_mount},
                    false);
  }
  if (features.audiences()) add_audiences_nodes(context, features);
  if (features.model_quality) add_model_quality_report_node(context);

  const std::vector<std::string> python_nodes = context.python_node_names;
  if (features.debug) {
    for (const std::string& name : python_nodes) add_debug_copy_nodes(context, name);
    std::vector<RolePermissionGrant> debug_grants;
    for (const std::string& name : python_nodes) {
      for (RolePermissionGrant& copy_grant : debug_copy_grants(name)) debug_grants.push_back(std::move(copy_grant));
    }
    grant_role_permissions(context, std::move(debug_grants));
  }
  grant_role_permissions(context, base_grants());
  if (features.insights) grant_role_permissions(context, insights_grants());
  if (features.audiences()) grant_role_permissions(context, audiences_grants());
  if (features.model_quality) grant_role_permissions(context, model_quality_grants());

  messages::AuthenticationMethod method{
      .lumq_pki = messages::PkiPolicy{.root_certificate_pem = compute.authentication_root_certificate_pem}};
  context.elements.push_back({.id = "authentication_method", .element = std::move(method)});
}

}  // namespace tessel::media_insights
