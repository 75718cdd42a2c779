/*
 * Adds v0 computations to a room, one node per function. Each function fixes a node name, a script
 * and an ordered list of inputs, and passes them through `add_computation` to the shared
 * script-node builder. Whether a node belongs in the room is the caller's decision: the functions
 * add theirs unconditionally, and only the lookalike downloads look at features, to choose their
 * inputs. Inputs are tied to other nodes by name alone.
 */
#include "tessel/kd_media/v0/node_builders.hpp"

#include <string>
#include <vector>

#include "tessel/feature/media_features.hpp"
#include "tessel/media/node_builders.hpp"

namespace tessel::kd_media {
namespace {

using media::InputMount;
using media::output_of;

// The computation `name` running the script resource kd_media/v0/`script`.py over `inputs`.
void add_computation(KdMediaGraphBuilder& builder, const std::string& name, const std::string& script,
                     std::vector<InputMount> inputs) {
  // Name and script are separate because they can differ: node
  // "get_lookalike_audience_statistics_id" runs kd_media/v0/get_lookalike_audience_statistics.py,
  // and both "run_" nodes share copy_inputs.py.
  media::add_script_node(builder, name, "kd_media/v0/" + script + ".py", std::move(inputs), true);
}

// `user_list` and `payload` must belong to the same kind of audience: the plain list goes with
// "generate_audience.json", the "_lal" list with "lal_audience.json".
std::vector<InputMount> estimation_inputs(const std::string& user_list, const std::string& payload) {
  return {output_of(user_list), output_of("audiences.json"), output_of(payload), package_archive_mount(),
          config_mount()};
}

// Inputs of the plain downloads, for publisher and advertiser alike; the payload is fixed to
// "generate_audience.json".
std::vector<InputMount> download_inputs(const std::string& user_list) {
  return {output_of("generate_audience.json"), output_of("audiences.json"), output_of(user_list),
          package_archive_mount(), config_mount()};
}

// Takes the builder, unlike the two helpers above, because the list depends on the room's
// features.
std::vector<InputMount> lookalike_download_inputs(const KdMediaGraphBuilder& builder) {
  std::vector<InputMount> inputs{output_of("audiences.json"), output_of("lal_audience.json"),
                                 output_of("create_audience_user_list_lal"), package_archive_mount(),
                                 config_mount()};
  // A room with lookalike audiences only gets five inputs; remarketing or rule-based audiences
  // make it six.
  if (feature::has_enable_remarketing_feature(builder.features) ||
      feature::has_enable_rule_based_audiences_feature(builder.features)) {
    // Appended last, so the first five inputs keep their places in both kinds of room.
    inputs.push_back(output_of("compute_overlap"));
  }
  return inputs;
}

}  // namespace

// An `InputMount` has the mount path first and the node second: the content node "lumq_media_dcr"
// appears to scripts as "lumq_media_dcr.tar.gz". The node name must match the static content node
// that `build_kd_media_v0_node_graph` adds.
InputMount package_archive_mount() { return {"lumq_media_dcr.tar.gz", "lumq_media_dcr"}; }
// Refers to the static content node "config.json", so the two names must change together.
InputMount config_mount() { return output_of("config.json"); }

void add_estimate_audience_size_for_advertiser_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "estimate_audience_size_for_advertiser", "estimate_audience_size_for_advertiser",
                  estimation_inputs("create_audience_user_list", "generate_audience.json"));
}

// Differs from the plain estimate in list and payload together, and in its script.
void add_estimate_audience_size_for_advertiser_lal_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "estimate_audience_size_for_advertiser_lal", "estimate_audience_size_for_advertiser_lal",
                  estimation_inputs("create_audience_user_list_lal", "lal_audience.json"));
}

// Mounts the same inputs as the advertiser's estimate; a node of its own lets each side be granted
// separately.
void add_estimate_audience_size_for_publisher_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "estimate_audience_size_for_publisher", "estimate_audience_size_for_publisher",
                  estimation_inputs("create_audience_user_list", "generate_audience.json"));
}

void add_estimate_audience_size_for_publisher_lal_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "estimate_audience_size_for_publisher_lal", "estimate_audience_size_for_publisher_lal",
                  estimation_inputs("create_audience_user_list_lal", "lal_audience.json"));
}

// Reads "generate_audience.json" although it belongs to the lookalike group, so it needs the
// parameter that the audience group adds.
void add_lookalike_audience_statistics_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "get_lookalike_audience_statistics_id", "get_lookalike_audience_statistics",
                  {output_of("score_users"), output_of("generate_audience.json"), package_archive_mount(),
                   config_mount()});
}

// The plain list comes first in the lookalike chain: "score_users" reads it, and
// "create_audience_user_list_lal" reads the scores.
void add_create_audience_user_list_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "create_audience_user_list", "create_audience_user_list",
                  {output_of("compute_overlap"), output_of("ingest_matching"), output_of("ingest_demographics"),
                   output_of("ingest_segments"), output_of("ingest_embeddings"), package_archive_mount(),
                   output_of("generate_audience.json"), output_of("compute_relevant_users"), config_mount()});
}

// Does not mount "create_audience_user_list" itself; that list reaches it only through
// "score_users".
void add_create_audience_user_list_lal_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "create_audience_user_list_lal", "create_audience_user_list_lal",
                  {output_of("score_users"), output_of("ingest_demographics"), output_of("ingest_segments"),
                   output_of("lal_audience.json"), output_of("compute_relevant_users"), output_of("compute_overlap"),
                   package_archive_mount(), config_mount()});
}

// The list is the node's only input, and the script is the generic copy_inputs, so running this
// node causes the list to be computed. It mounts neither the package archive nor the
// configuration.
void add_run_create_audience_user_list_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "run_create_audience_user_list", "copy_inputs", {output_of("create_audience_user_list")});
}

void add_run_create_audience_user_list_lal_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "run_create_audience_user_list_lal", "copy_inputs",
                  {output_of("create_audience_user_list_lal")});
}

void add_get_audience_user_list_for_publisher_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "get_audience_user_list_for_publisher", "get_audience_user_list_for_publisher",
                  download_inputs("create_audience_user_list"));
}

void add_get_audience_user_list_for_advertiser_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "get_audience_user_list_for_advertiser", "get_audience_user_list_for_advertiser",
                  download_inputs("create_audience_user_list"));
}

void add_get_audience_user_list_for_publisher_lal_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_publisher_lal",
                  lookalike_download_inputs(builder));
}

// Shares its inputs with the publisher's lookalike download, so a change to
// `lookalike_download_inputs` reaches both.
void add_get_audience_user_list_for_advertiser_lal_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "get_audience_user_list_for_advertiser_lal", "get_audience_user_list_for_advertiser_lal",
                  lookalike_download_inputs(builder));
}

// Mounts the package archive but not "config.json", so its script cannot read the configuration.
void add_score_users_for_model_evaluation_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "score_users_for_model_evaluation", "score_users_for_model_evaluation",
                  {output_of("compute_overlap"), output_of("prepare_user_data"), package_archive_mount()});
}

// Its one computed input is the node that `add_score_users_for_model_evaluation_node` adds, so the
// name must stay the same in both functions.
void add_retrieve_model_quality_report_node(KdMediaGraphBuilder& builder) {
  add_computation(builder, "retrieve_model_quality_report", "retrieve_model_quality_report",
                  {output_of("score_users_for_model_evaluation"), package_archive_mount()});
}

}  // namespace tessel::kd_media
