/*
 * Builds a second-generation room by appending elements to one compile state: configuration,
 * Python environment, package, attestation specifications, datasets with their validation,
 * computations, debug copies, grants and authentication. The entry at the end prepares the frame
 * and the state, runs the graph over them and then finishes the room. Steps share data through the
 * state, and nodes find each other by name, so the order of the calls is the order of the room's
 * elements.
 */
#include "tessel/kd_media/second/node_graph.hpp"

#include <utility>
#include <vector>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/feature/python_environment.hpp"
#include "tessel/kd_media/room/config_file.hpp"
#include "tessel/kd_media/room/room_graph.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/resources/resources.hpp"
#include "tessel/validation/audiences_validation.hpp"
#include "tessel/validation/dataset_schemas.hpp"
#include "tessel/validation/generators.hpp"

namespace tessel::kd_media {
namespace {

void add_datasets(media::RoomContext& context, const RoomVersion& version) {
  const media::ComputeFields& compute = context.compute;
  // When the matching ids are hashed, the columns are validated as SHA-256 hex and the compute's
  // own format is ignored.
  const feature::FormatType matching_id_format =
      compute.hash_matching_id_with ? feature::FormatType::HashSha256Hex : compute.matching_id_format;
  // Parallel to `datasets` below: entry i holds the rules of dataset i, so the two arrays must be
  // reordered together.
  const validation::ValidationConfigV0 rules[] = {
      validation::build_audiences_dataset_validation_unique(matching_id_format),
      validation::build_users_dataset_validation(matching_id_format, false),
      validation::build_segments_dataset_validation(), validation::build_demographics_dataset_validation()};
  const char* const datasets[] = {"audiences", "matching", "segments", "demographics"};
  const bool rate_limited = feature::has_enable_rate_limiting_on_publish_dataset_feature(context.features);
  const validation::ValidationFlags flags{
      .write_parquet = true, .drop_invalid_rows = feature::has_enable_drop_invalid_rows_feature(context.features)};
  // The `i < 2` flag is true for "audiences" and "matching", the two datasets whose rules take the
  // matching id format, and false for "segments" and "demographics"; a new dataset has to be
  // placed accordingly.
  for (std::size_t i = 0; i < std::size(datasets); ++i) {
    media::add_leaf(context, datasets[i], i < 2, rate_limited);
    validation::build_validation_nodes(
        version.validation_version,
        {.table_name = datasets[i],
         .input = datasets[i],
         .rules = rules[i],
         .enclaves = {.static_content = context.driver_enclave(), .python = context.python_enclave()},
         .flags = flags},
        context.elements);
  }
  // The embeddings get no validation nodes; "ingest_embeddings" reads this leaf directly. They
  // share the datasets' rate limit, whereas "audiences.json" is exempt from it even when the
  // feature is on.
  media::add_leaf(context, "embeddings", false, rate_limited);
  media::add_leaf(context, "audiences.json", false, false);
}

// The room's computations: the embeddings ingestion, then those of the first generation over
// the validated datasets.
std::vector<GraphNode> room_computations() {
  std::vector<GraphNode> nodes{
      {.name = "ingest_embeddings",
       .script = "ingest_embeddings",
       .inputs = {{"embeddings"}, {"lumq_media_dcr", "lumq_media_dcr.tar.gz"}, {"config.json"}},
       .file_name = "ingest.py",
       .script_node = "ingest_embeddings_script"}};
  // The names are literals, so the views in GraphNames stay valid after the temporary is gone. The
  // returned list lives for the whole loop, which lets its nodes be moved out.
  for (GraphNode& node : computations({.audiences = "audiences_validation",
                         .matching = "matching_validation",
                         .segments = "segments_validation",
                         .demographics = "demographics_validation",
                         .lookalike_statistics_script = "get_lookalike_audience_statistics_id",
                         .trigger_script = "run_create_audience_user_list"})) {
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace

void build_second_generation_node_graph(KdMediaCompileState& state, const RoomVersion& version,
                                        std::string_view package_archive) {
  const std::vector<std::string>& features = state.features;
  media::add_static_content_node(state, "config.json",
                                 serialize_kd_media_config_json(dcr_config(state.compute.model_evaluation, features)));
  // The name must equal the one set on the frame in compile_second_generation_room, since the
  // room's containers refer to the environment by it.
  feature::add_python_environment_nodes(state.elements,
                                        {.name = room_python_environment,
                                         .requirements = resources::get("kd_media/v2/requirements.txt"),
                                         .static_content = state.driver_enclave(),
                                         .python = state.python_enclave(),
                                         .minimum_container_memory_size = std::nullopt,
                                         .extra_chunk_cache_size_to_available_memory_ratio = std::nullopt});
  media::add_static_content_node(state, "lumq_media_dcr", package_archive);
  const media::ComputeFields& compute = state.compute;
  state.elements.push_back(feature::attestation_specification_element(compute.driver_enclave_specification));
  state.elements.push_back(feature::attestation_specification_element(compute.python_enclave_specification));
  add_datasets(state, version);
  // The folders run newest first: version 7 has "kd_media/v7" before "kd_media/v2", so its own
  // scripts come ahead of those it keeps.
  media::add_graph_nodes(state, room_computations(), version.script_folders);
  if (conditions::debug(features)) media::add_debug_copy_nodes(state);
  // RoomFacts only refers to the features and the version's row, both of which outlive this call.
  media::grant_rows(state, second_generation_grants(), RoomFacts{features, version});
  media::add_authentication_method(state);
}

media::MediaRoom compile_second_generation_room(const media::ComputeFieldsWithDataPartners& compute,
                                                const std::vector<std::string>& features,
                                                const feature::ConsumerRequirements& consumes,
                                                const RoomVersion& version) {
  const std::string_view archive = feature::package_archive(version.package_edition);
  media::MediaRoomFrame frame = room_frame(features);
  // Set before the context is created from the frame, so that the state's containers run in this
  // environment.
  frame.python_environment = room_python_environment;
  KdMediaCompileState state{media::media_room_context(compute, features, frame), consumes};
  build_second_generation_node_graph(state, version, archive);
  // Comes last because the graph only queues the roles' permissions; the user permissions are the
  // elements still to be added.
  return media::finish_media_room(state, compute.data_partner_emails, frame);
}

}  // namespace tessel::kd_media
