/*
 * Builds the nodes of a media insights room into the room context. The features are worked out
 * once from the context and the version, and they decide which optional groups of nodes are added:
 * lookalike, insights, activation and the model-quality report. Nodes are joined by name through
 * their mounts, so a name used in a mount has to match the name under which the other node is
 * added. Debug copies, role grants and the authentication method follow once the computations are
 * in place.
 */
#include "tessel/media_insights/v0/room_nodes.hpp"

#include <string>
#include <utility>

#include "tessel/error.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media_insights/v0/dcr_config.hpp"
#include "tessel/media_insights/v0/room_features.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace tessel::media_insights {

using media::add_attestation_specification;
using media::add_authentication_method;
using media::add_dataset_ingest_node;
using media::add_debug_copies;
using media::add_ingest_audiences_report_node;
using media::add_ingest_matching_node;
using media::add_leaf;
using media::add_parameter;
using media::add_python_compute_node;
using media::add_script_node;
using media::add_static_content_node;
using media::grant_role_permissions;
using media::InputMount;
using media::output_of;
using media::script_text;
namespace {

// The file name comes first and the node second: scripts see "lumq_media_dcr.tar.gz", which the
// node "lumq_media_dcr" supplies.
const InputMount archive_mount{"lumq_media_dcr.tar.gz", "lumq_media_dcr"};
const InputMount config_mount{"lm_dcr_config.json", "lm_dcr_config.json"};

// The parameter "requested_audience.json", then the node `name` that serves the users of one
// of the audiences that `audiences` lists.
void add_user_list_node(media::RoomContext& context, const std::string& name, std::string_view script,
                        InputMount audiences, const MediaInsightsRoomFeatures& features,
                        const MediaInsightsRoomVersion& version) {
  // Derived from the node's name so that the two user lists keep separate scripts:
  // "get_audience_user_list" gets "get_audience_user_list_script.py".
  const std::string script_node = name + "_script.py";
  add_static_content_node(context, script_node, script_text(script));
  // Both user lists mount the parameter under this one name, so a room with the advertiser's
  // download comes here twice.
  add_parameter(context, "requested_audience.json");
  std::vector<InputMount> mounts{
      {"run.py", script_node}, std::move(audiences), output_of("requested_audience.json"), archive_mount, config_mount};
  // Asks the version, not the room's features: the matching is mounted for user lists even in a
  // room that has exclusion targeting switched off.
  if (version.exclusion_targeting) mounts.push_back(output_of("ingest_matching"));
  // Has to follow the same feature as the node itself, which is added only with lookalike;
  // otherwise the mount would name a node the room lacks.
  if (features.lookalike) mounts.push_back(output_of("persist_lookalike_audience_users"));
  // "overlap_basic" is in every room, so this condition only decides whether the list reads it.
  if (features.overlap_audiences()) mounts.push_back(output_of("overlap_basic"));
  // The script path is where the first mount, "run.py", appears in the container; the two names
  // must change together.
  add_python_compute_node(context, {.mounts = std::move(mounts),
                                    .name = name,
                                    .script_path = "/input/run.py",
                                    .no_resource_settings = true});
}

// The inputs of "compute_available_audiences"; from v3 it also reads the matching for exclusion
// targeting and takes the overlap last.
std::vector<InputMount> available_audiences_inputs(const MediaInsightsRoomFeatures& features,
                                                   const MediaInsightsRoomVersion& version) {
  std::vector<InputMount> inputs{};
  // The branches differ in order as well as in content. With lookalike and overlap audiences on
  // and the exclusion feature off, the first gives scores, archive, configuration, overlap; with
  // retargeting and lookalike on, the second gives overlap, scores, archive, configuration.
  if (version.exclusion_targeting) {
    if (features.lookalike) inputs.push_back(output_of("score_users"));
    // Here the room's feature decides, within a version that supports exclusion targeting at all.
    if (features.exclusion_targeting) inputs.push_back(output_of("ingest_matching"));
    inputs.insert(inputs.end(), {archive_mount, config_mount});
    if (features.overlap_audiences()) inputs.push_back(output_of("overlap_basic"));
  } else {
    if (features.retargeting) inputs.push_back(output_of("overlap_basic"));
    if (features.lookalike) inputs.push_back(output_of("score_users"));
    inputs.insert(inputs.end(), {archive_mount, config_mount});
  }
  return inputs;
}

void add_activation_nodes(media::RoomContext& context, const MediaInsightsRoomFeatures& features,
                          const MediaInsightsRoomVersion& version) {
  const MediaInsightsRoomScripts& scripts = version.scripts;
  // Reads "compute_available_audiences", which is added only further down: mounts refer to nodes
  // by name, so the order of these calls doesn't follow the data.
  add_script_node(context, "get_audiences_for_advertiser", scripts.get_audiences_for_advertiser,
                  {output_of("activated_audiences.json"), output_of("compute_available_audiences"), config_mount},
                  true);
  // The script is mounted as "view.py" here, and the publisher's view reads the activated
  // audiences without the available ones.
  add_script_node(context, "get_audiences_for_publisher", scripts.get_audiences_for_publisher,
                  {output_of("activated_audiences.json"), config_mount}, true, "view.py");
  add_script_node(context, "compute_available_audiences", scripts.compute_available_audiences,
                  available_audiences_inputs(features, version), true);
  // The publisher's list looks audiences up in the activated audiences themselves, the
  // advertiser's below in the output of "get_audiences_for_advertiser".
  add_user_list_node(context, "get_audience_user_list", scripts.get_audience_user_list,
                     output_of("activated_audiences.json"), features, version);
  // The script sets name a script for this node only from v2 on, so the feature must stay off for
  // earlier versions.
  if (features.advertiser_download) {
    add_user_list_node(context, "get_audience_user_list_for_advertiser", scripts.get_audience_user_list_for_advertiser,
                       output_of("get_audiences_for_advertiser"), features, version);
  }
}

// "retrieve_model_quality_report_script.py" and "retrieve_model_quality_report", which also
// reads the evaluation scores where the version scores separately for it.
void add_model_quality_report_node(media::RoomContext& context, const MediaInsightsRoomScripts& scripts) {
  add_static_content_node(context, "retrieve_model_quality_report_script.py",
                          script_text(scripts.retrieve_model_quality_report));
  std::vector<InputMount> mounts{{"run.py", "retrieve_model_quality_report_script.py"}, {"score_users", "score_users"}};
  // The same test guards the adding of the scoring node in build_media_insights_nodes, so the
  // mount and the node appear together.
  if (!scripts.score_users_for_model_evaluation.empty()) {
    mounts.push_back({"score_users_for_model_evaluation", "score_users_for_model_evaluation"});
  }
  mounts.push_back({"lumq_media_dcr.tar.gz", "lumq_media_dcr"});
  mounts.push_back({"lm_dcr_config.json", "lm_dcr_config.json"});
  add_python_compute_node(context, {.mounts = std::move(mounts),
                                    .name = "retrieve_model_quality_report",
                                    .script_path = "/input/run.py",
                                    .no_resource_settings = true});
}

}  // namespace

void build_media_insights_nodes(media::RoomContext& context, const MediaInsightsRoomVersion& version) {
  const media::ComputeFields& compute = context.compute;
  // Later choices use this resolved set instead of the context's raw list, so what the version
  // doesn't offer is settled in one place.
  const MediaInsightsRoomFeatures features = media_insights_room_features(context.features, version);
  const MediaInsightsRoomScripts& scripts = version.scripts;

  add_static_content_node(
      context, "lm_dcr_config.json",
      serialize_media_insights_dcr_config(media_insights_dcr_config(compute.model_evaluation, features, version)));
  add_static_content_node(context, "lumq_media_dcr", std::string(feature::package_archive(version.package_edition)));
  add_attestation_specification(context, context.driver_attestation_id, compute.driver_enclave_specification);
  add_attestation_specification(context, context.python_attestation_id, compute.python_enclave_specification);

  // Hashed matching ids are validated as SHA-256 in hex, whatever format the compute record
  // states; the stated format counts only when no hashing is set.
  const validation::ValidationConfigV0 audiences_rules = validation::build_audiences_dataset_validation(
      compute.hash_matching_id_with ? feature::FormatType::HashSha256Hex : compute.matching_id_format);
  add_leaf(context, "audiences", true, features.rate_limited);
  // Appends to the context's elements directly, and takes the enclaves for static content and
  // Python separately, unlike the add_ helpers, which receive the whole context.
  validation::build_audiences_validation_nodes(
      version.audiences_validation_version, version.audiences_validation_flags, audiences_rules,
      {.static_content = context.driver_enclave(), .python = context.python_enclave()},
      context.elements);
  add_leaf(context, "matching", true, features.rate_limited);
  add_leaf(context, "segments", false, features.rate_limited);
  add_leaf(context, "demographics", false, features.rate_limited);
  add_leaf(context, "embeddings", false, features.rate_limited);
  // Takes a fixed false where the dataset leaves pass on the room's rate limit.
  add_leaf(context, "activated_audiences.json", false, false);

  // The matching dataset is left out because it has its own ingest helper after the loop.
  const std::pair<const char*, std::string_view> ingested[] = {{"demographics", scripts.ingest_demographics},
                                                               {"segments", scripts.ingest_segments},
                                                               {"embeddings", scripts.ingest_embeddings},
                                                               {"audiences", scripts.ingest_audiences}};
  for (const auto& [dataset, script] : ingested) {
    // As a std::string the name can be joined and compared by its text: "segments" gives
    // "ingest_segments" with the last argument false, and "audiences" alone gives true.
    const std::string leaf = dataset;
    add_dataset_ingest_node(context, "ingest_" + leaf, script_text(script), leaf, leaf == "audiences");
  }
  add_ingest_matching_node(context, script_text(scripts.ingest_matching));
  add_ingest_audiences_report_node(context);

  // This node and the two overlap nodes after it are in every room; the optional groups below can
  // therefore mount their outputs without a check.
  add_script_node(context, "compute_relevant_users", scripts.compute_relevant_users,
                  {output_of("ingest_embeddings"), output_of("ingest_segments"), archive_mount, config_mount}, false);
  add_script_node(context, "overlap_basic", scripts.overlap_basic,
                  {output_of("ingest_matching"), output_of("ingest_audiences"), archive_mount, config_mount}, false);
  add_script_node(context, "compute_overlap_statistics", scripts.compute_overlap_statistics,
                  {output_of("overlap_basic"), archive_mount, config_mount}, false);

  // The scoring nodes both start from "prepare_training_data", so they stay inside this block with
  // it.
  if (features.lookalike) {
    add_script_node(context, "prepare_training_data", scripts.prepare_training_data,
                    {output_of("ingest_demographics"), output_of("ingest_segments"), output_of("ingest_embeddings"),
                     output_of("compute_relevant_users"), output_of("ingest_matching"), output_of("overlap_basic"),
                     archive_mount, config_mount},
                    false);
    add_script_node(context, "score_users", scripts.score_users,
                    {output_of("prepare_training_data"), archive_mount, config_mount}, true);
    // An empty script name means that the version has no separate evaluation scoring.
    if (!scripts.score_users_for_model_evaluation.empty()) {
      add_script_node(context, "score_users_for_model_evaluation", scripts.score_users_for_model_evaluation,
                      {output_of("prepare_training_data"), archive_mount, config_mount}, true);
    }
    add_script_node(context, "persist_lookalike_audience_users", scripts.persist_lookalike_audience_users,
                    {output_of("activated_audiences.json"), output_of("score_users"), archive_mount, config_mount},
                    true);
  }
  if (features.insights) {
    add_script_node(context, "compute_insights", scripts.compute_insights,
                    {output_of("compute_relevant_users"), output_of("overlap_basic"), output_of("ingest_audiences"),
                     output_of("ingest_matching"), output_of("ingest_demographics"), output_of("ingest_segments"),
                     archive_mount, config_mount},
                    false);
  }
  if (features.activation()) add_activation_nodes(context, features, version);
  // The report mounts "score_users", which exists only with lookalike, so this relies on the
  // model-quality feature coming together with lookalike.
  if (features.model_quality) add_model_quality_report_node(context, scripts);

  // Debug copies go in before the role grants, the order that MediaInsightsRoomGrants describes.
  if (features.debug) add_debug_copies(context);
  // The version supplies the function that makes the grants; it gets the resolved features, so
  // grants and nodes follow the same choices.
  grant_role_permissions(context, version.grants(features));

  add_authentication_method(context);
}

}  // namespace tessel::media_insights
