/*
 * Builds a second-generation room by appending elements to one shared media::RoomContext. Nodes
 * refer to each other by name: an InputMount pairs the file name a program opens with the node
 * that supplies it, so a node may name one that is appended further on. Configuration,
 * environment, package and attestation come first, then the datasets with their validation, then
 * the computations that the features switch on. Debug copies, role grants and the authentication
 * method close the room, because they build on the nodes before them.
 */
#include "tessel/kd_media/v2/node_graph.hpp"

#include <utility>
#include <vector>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/feature/python_environment.hpp"
#include "tessel/kd_media/v0/config_file.hpp"
#include "tessel/kd_media/v2/python_nodes.hpp"
#include "tessel/kd_media/v2/room_grants.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/resources/resources.hpp"
#include "tessel/validation/audiences_validation.hpp"
#include "tessel/validation/dataset_schemas.hpp"
#include "tessel/validation/generators.hpp"

namespace tessel::kd_media {
namespace {

using media::InputMount;
using media::output_of;

// File name and node name differ here, so both are spelled out: programs open
// "lumq_media_dcr.tar.gz", while the graph depends on "lumq_media_dcr". Renaming the node means
// changing both this line and the one that adds it.
InputMount package() { return {"lumq_media_dcr.tar.gz", "lumq_media_dcr"}; }
InputMount config() { return output_of("config.json"); }
// The validated copy of `dataset`, where the computations read it.
InputMount validated(const std::string& dataset) { return {"ingest_" + dataset, dataset + "_validation"}; }

// Holds references only, so it must not outlive the version and context it was made from. Its add
// is const and still appends to the context, which is why the helpers below can take it by const
// reference.
struct Computation {
  const KdMediaRoomVersion& version;
  media::RoomContext& context;

  // The node `name` running the program of the same name over `inputs`.
  void add(const std::string& name, std::vector<InputMount> inputs) const {
    // The name is used twice, as node and as program. Steps whose program, script file or script
    // node departs from the defaults call add_program_node directly.
    add_program_node(context, version, name, name, std::move(inputs));
  }
};

void add_datasets(media::RoomContext& context, const KdMediaRoomVersion& version) {
  const media::ComputeFields& compute = context.compute;
  // When the compute names a hash for its matching ids, the ids are validated as SHA-256 hex and
  // the format in matching_id_format is ignored.
  const feature::FormatType matching_id_format =
      compute.hash_matching_id_with ? feature::FormatType::HashSha256Hex : compute.matching_id_format;
  // rules[i] belongs to datasets[i], so the two arrays must keep the same order and length. Only
  // the first two rule sets depend on the matching id format.
  const validation::ValidationConfigV0 rules[] = {
      validation::build_audiences_dataset_validation_unique(matching_id_format),
      validation::build_users_dataset_validation(matching_id_format, false),
      validation::build_segments_dataset_validation(), validation::build_demographics_dataset_validation()};
  const char* const datasets[] = {"audiences", "matching", "segments", "demographics"};
  const bool rate_limited = feature::has_enable_rate_limiting_on_publish_dataset_feature(context.features);
  const validation::ValidationFlags flags{
      .write_parquet = true, .drop_invalid_rows = feature::has_enable_drop_invalid_rows_feature(context.features)};
  for (std::size_t i = 0; i < std::size(datasets); ++i) {
    // The flag i < 2 is true for "audiences" and "matching" and false for "segments" and
    // "demographics"; putting another dataset ahead of these two would shift it.
    media::add_leaf(context, datasets[i], i < 2, rate_limited);
    // The computations read these four datasets through validated(), for example the file
    // "ingest_segments" from the node "segments_validation", and not from the raw leaf added
    // above.
    validation::build_validation_nodes(
        version.validation_version,
        {.table_name = datasets[i],
         .input = datasets[i],
         .rules = rules[i],
         .enclaves = {.static_content = context.driver_enclave(), .python = context.python_enclave()},
         .flags = flags},
        context.elements);
  }
  // Neither leaf gets validation nodes: ingest_embeddings reads "embeddings" directly, and the
  // audience computations mount "audiences.json" as it is. The latter also passes false for rate
  // limiting, whatever the feature says.
  media::add_leaf(context, "embeddings", false, rate_limited);
  media::add_leaf(context, "audiences.json", false, false);
}

// Present whatever the features are, since the optional groups mount outputs from here:
// compute_relevant_users, compute_overlap and ingest_embeddings. Making one of these conditional
// would leave those mounts without a source.
void add_fixed_computations(const Computation& computation) {
  // Spelled out in full because the script is mounted as "ingest.py" instead of "run.py", and its
  // node is "ingest_embeddings_script", without the ".py" that the default name would end in.
  add_program_node(computation.context, computation.version, "ingest_embeddings", "ingest_embeddings",
                   {output_of("embeddings"), package(), config()}, "ingest.py", "ingest_embeddings_script");
  computation.add("compute_relevant_users",
                  {output_of("ingest_embeddings"), validated("segments"), validated("matching"), package()});
  computation.add("compute_overlap", {validated("matching"), validated("audiences"), package()});
  computation.add("compute_overlap_statistics", {output_of("compute_overlap"), package(), config()});
  computation.add("get_data_attributes", {validated("demographics"), validated("segments"), package(), config()});
}

// The plain and lookalike estimates differ only in the pair passed in: "create_audience_user_list"
// goes with "generate_audience.json", and "create_audience_user_list_lal" with
// "lal_audience.json".
std::vector<InputMount> estimation_inputs(const std::string& user_list, const std::string& payload) {
  return {output_of(user_list), output_of("audiences.json"), output_of(payload), package(), config()};
}

// A user list download: the payload before the audiences file in the plain ones, after it in
// the lookalike ones, whose rooms with remarketing or rule-based audiences also mount the overlap.
std::vector<InputMount> download_inputs(const media::RoomContext& context, bool lookalike) {
  if (!lookalike) {
    return {output_of("generate_audience.json"), output_of("audiences.json"), output_of("create_audience_user_list"),
            package(), config()};
  }
  std::vector<InputMount> inputs{output_of("audiences.json"), output_of("lal_audience.json"),
                                 output_of("create_audience_user_list_lal"), package(), config()};
  if (feature::has_enable_remarketing_feature(context.features) ||
      feature::has_enable_rule_based_audiences_feature(context.features)) {
    inputs.push_back(output_of("compute_overlap"));
  }
  return inputs;
}

// Both user lists share one program. For "create_audience_user_list_lal" the node becomes
// "run_create_audience_user_list_lal", while the program stays "run_create_audience_user_list".
// The list is its only input besides the script, with neither package nor config.
void add_trigger(const Computation& computation, const std::string& user_list) {
  add_program_node(computation.context, computation.version, "run_" + user_list, "run_create_audience_user_list",
                   {output_of(user_list)});
}

// Relies on nodes from add_audience_computations, namely create_audience_user_list and both
// payload parameters; the builder adds that group whenever lookalike is on. Data runs from
// prepare_user_data and the plain user list into score_users, and from those scores into
// create_audience_user_list_lal.
void add_lookalike_computations(const Computation& computation, bool advertiser_download) {
  computation.add("prepare_user_data",
                  {validated("demographics"), validated("segments"), output_of("ingest_embeddings"),
                   output_of("compute_relevant_users"), validated("matching"), output_of("compute_overlap"),
                   package(), config()});
  computation.add("score_users",
                  {output_of("create_audience_user_list"), output_of("prepare_user_data"), package(), config()});
  computation.add("score_users_for_model_evaluation",
                  {output_of("compute_overlap"), output_of("prepare_user_data"), package()});
  // The estimates and downloads mount create_audience_user_list_lal, which is appended only
  // further down; the link is by name.
  computation.add("estimate_audience_size_for_advertiser_lal",
                  estimation_inputs("create_audience_user_list_lal", "lal_audience.json"));
  computation.add("estimate_audience_size_for_publisher_lal",
                  estimation_inputs("create_audience_user_list_lal", "lal_audience.json"));
  computation.add("get_lookalike_audience_statistics_id",
                  {output_of("score_users"), output_of("generate_audience.json"), package(), config()});
  computation.add("get_audience_user_list_for_publisher_lal", download_inputs(computation.context, true));
  computation.add("create_audience_user_list_lal",
                  {output_of("score_users"), validated("demographics"), validated("segments"),
                   output_of("lal_audience.json"), output_of("compute_relevant_users"), output_of("compute_overlap"),
                   package(), config()});
  add_trigger(computation, "create_audience_user_list_lal");
  if (advertiser_download) {
    computation.add("get_audience_user_list_for_advertiser_lal", download_inputs(computation.context, true));
  }
}

// Mounts nothing but validated datasets and the outputs of the fixed computations, so insights
// work in a room without any audience feature.
void add_insights(const Computation& computation) {
  computation.add("compute_insights",
                  {output_of("compute_relevant_users"), output_of("compute_overlap"), validated("matching"),
                   validated("demographics"), validated("segments"), package(), config()});
}

// Shared by lookalike, remarketing and rule-based rooms. Both payload parameters are added in each
// case, so "lal_audience.json" exists even where no lookalike computation reads it.
void add_audience_computations(const Computation& computation, bool advertiser_download) {
  media::RoomContext& context = computation.context;
  media::add_parameter(context, "generate_audience.json");
  media::add_parameter(context, "lal_audience.json");
  computation.add("get_audiences_for_advertiser",
                  {output_of("audiences.json"), output_of("compute_overlap"), config(), package()});
  // Unlike the advertiser's view, the publisher's does not mount the overlap, and its script is
  // mounted as "view.py".
  add_program_node(context, computation.version, "get_audiences_for_publisher", "get_audiences_for_publisher",
                   {output_of("audiences.json"), config(), package()}, "view.py");
  computation.add("get_audience_user_list_for_publisher", download_inputs(context, false));
  computation.add("create_audience_user_list",
                  {output_of("compute_overlap"), validated("matching"), validated("demographics"),
                   validated("segments"), output_of("ingest_embeddings"), package(), output_of("generate_audience.json"),
                   output_of("compute_relevant_users"), config()});
  add_trigger(computation, "create_audience_user_list");
  computation.add("estimate_audience_size_for_advertiser",
                  estimation_inputs("create_audience_user_list", "generate_audience.json"));
  computation.add("estimate_audience_size_for_publisher",
                  estimation_inputs("create_audience_user_list", "generate_audience.json"));
  if (advertiser_download) computation.add("get_audience_user_list_for_advertiser", download_inputs(context, false));
}

}  // namespace

void build_second_generation_node_graph(media::RoomContext& context, const KdMediaRoomVersion& version,
                                        std::string_view package_archive) {
  const std::vector<std::string>& features = context.features;
  media::add_static_content_node(
      context, "config.json",
      serialize_kd_media_config_json(kd_media_dcr_config(context.compute.model_evaluation, features)));
  feature::add_python_environment_nodes(context.elements,
                                        {.name = room_python_environment,
                                         .requirements = resources::get("kd_media/v2/requirements.txt"),
                                         .static_content = context.driver_enclave(),
                                         .python = context.python_enclave(),
                                         .minimum_container_memory_size = std::nullopt,
                                         .extra_chunk_cache_size_to_available_memory_ratio = std::nullopt});
  media::add_static_content_node(context, "lumq_media_dcr", std::string(package_archive));
  const media::ComputeFields& compute = context.compute;
  // A specification that does not decode throws here, when the context already holds the elements
  // appended above.
  context.elements.push_back(feature::attestation_specification_element(compute.driver_enclave_specification));
  context.elements.push_back(feature::attestation_specification_element(compute.python_enclave_specification));
  add_datasets(context, version);
  const Computation computation{version, context};
  add_fixed_computations(computation);
  grant_environment_report(context);
  const bool lookalike = feature::has_enable_lookalike_audiences_feature(features);
  const bool advertiser_download = feature::has_enable_advertiser_audience_download_feature(features);
  if (lookalike) add_lookalike_computations(computation, advertiser_download);
  if (feature::has_enable_insights_feature(features)) add_insights(computation);
  // Lookalike brings in this group as well as its own, because its scoring starts from the plain
  // user list. Remarketing or rule-based audiences alone add this group without the lookalike one.
  if (lookalike || feature::has_enable_remarketing_feature(features) ||
      feature::has_enable_rule_based_audiences_feature(features)) {
    add_audience_computations(computation, advertiser_download);
  }
  if (feature::has_lookalike_audiences_model_performance_evaluation_feature(features)) {
    computation.add("retrieve_model_quality_report",
                    {output_of("score_users_for_model_evaluation"), package()});
  }
  // Must follow the last computation: each Python node enters context.python_node_names as it is
  // added, and one added after this point would miss its debug copy.
  if (feature::has_enable_debug_mode_feature(features)) {
    media::add_debug_copies(context);
    grant_validation_copies(context);
  }
  grant_room_permissions(context, version);
  media::add_authentication_method(context);
}

messages::DataRoom compile_second_generation_room(const media::ComputeFieldsWithDataPartners& compute,
                                                  const std::vector<std::string>& features,
                                                  const KdMediaRoomVersion& version) {
  const std::string_view archive = feature::package_archive(version.package_edition);
  // The config_node name has to match the static content node "config.json" that the graph builder
  // adds.
  const media::MediaRoomFrame frame{.data_partners = feature::has_enable_data_partner_feature(features),
                                    .model_quality_email = media::model_quality_email,
                                    .container_resource_settings = false,
                                    .config_node = "config.json"};
  return media::compile_media_room(compute, compute.data_partner_emails, features, frame,
                                   [&](media::RoomContext& context) {
                                     build_second_generation_node_graph(context, version, archive);
                                   });
}

}  // namespace tessel::kd_media
