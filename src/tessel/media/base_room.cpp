/*
 * Appends the datasets and ingestion nodes that media rooms share to `context.elements`, and
 * supplies two node tables for their computations. The dataset step adds the leaves and the
 * audiences validation; the ingestion step adds nodes that mount those leaves by name, so the
 * names in both must agree. The tables add nothing themselves: they name ingestion outputs as
 * inputs, and the model table also reads `compute_relevant_users` from the other one.
 */
#include "tessel/media/base_room.hpp"

#include <string>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace tessel::media::base {
namespace {

// The inputs most computations mount after their own: the package archive and the configuration.
const NodeInput archive{"lumq_media_dcr", "lumq_media_dcr.tar.gz"};
const NodeInput config{"lm_dcr_config.json"};

}  // namespace

void add_dataset_nodes(RoomContext& context, const Datasets& datasets) {
  const ComputeFields& compute = context.compute;
  context.elements.push_back(feature::attestation_specification_element(compute.driver_enclave_specification));
  context.elements.push_back(feature::attestation_specification_element(compute.python_enclave_specification));
  const bool rate_limited = feature::has_enable_rate_limiting_on_publish_dataset_feature(context.features);
  // Hashing takes precedence over `matching_id_format`: with `hash_matching_id_with` set, a room
  // whose format is String still has its audiences validated as HashSha256Hex.
  const validation::ValidationConfigV0 audiences_rules = validation::build_audiences_dataset_validation(
      compute.hash_matching_id_with ? feature::FormatType::HashSha256Hex : compute.matching_id_format);
  add_leaf(context, "audiences", true, rate_limited);
  validation::build_audiences_validation_nodes(
      datasets.audiences_validation_version, datasets.audiences_validation_flags, audiences_rules,
      {.static_content = context.driver_enclave(), .python = context.python_enclave()}, context.elements);
  add_leaf(context, "matching", true, rate_limited);
  add_leaf(context, "segments", datasets.segments_required, rate_limited);
  add_leaf(context, "demographics", false, rate_limited);
  add_leaf(context, "embeddings", false, rate_limited);
  // Two conditions must hold here: the room's feature and the family's own flag, which is off by
  // default.
  add_leaf(context, std::string(datasets.activated_audiences), false,
           rate_limited && datasets.rate_limited_activated_audiences);
}

void add_ingestion_nodes(RoomContext& context, std::span<const std::string_view> script_folders,
                         std::string_view script_suffix) {
  const auto script = [&](const std::string& name) {
    return script_text(script_path_in_folders(script_folders, name, script_suffix));
  };
  // The loop variable is a std::string so that `"ingest_" + dataset` concatenates. Audiences alone
  // passes true below, which makes its node mount the validated output instead of the raw leaf.
  for (const std::string dataset : {"demographics", "segments", "embeddings", "audiences"}) {
    add_dataset_ingest_node(context, "ingest_" + dataset, script("ingest_" + dataset), dataset, dataset == "audiences");
  }
  // Both nodes below read the output of `ingest_audiences`, which the loop adds last.
  add_ingest_matching_node(context, script("ingest_matching"));
  add_ingest_audiences_report_node(context);
}

const std::vector<GraphNode>& relevant_users_nodes() {
  static const std::vector<GraphNode> nodes{
      {.name = "compute_relevant_users",
       .script = "compute_relevant_users",
       .inputs = {{"ingest_embeddings"}, {"ingest_segments"}, archive, config}},
  };
  return nodes;
}

const std::vector<GraphNode>& lookalike_model_nodes() {
  // `overlap_basic` comes from neither table here, so a room that uses this run has to supply it.
  static const std::vector<GraphNode> nodes{
      {.name = "prepare_training_data",
       .script = "prepare_training_data",
       .inputs = {{"ingest_demographics"},
                  {"ingest_segments"},
                  {"ingest_embeddings"},
                  {"compute_relevant_users"},
                  {"ingest_matching"},
                  {"overlap_basic"},
                  archive,
                  config}},
      {.name = "score_users",
       .script = "score_users",
       .inputs = {{"prepare_training_data"}, archive, config},
       .no_resource_settings = true},
  };
  return nodes;
}

}  // namespace tessel::media::base
