/*
 * Builds a room's elements in order into the shared context: static content, attestation
 * specifications, dataset leaves with the audiences validation, ingestion, computations, debug
 * copies, grants and authentication. The version supplies the package edition, scripts, validation
 * generator and grants; the features decide the optional parts.
 */
#include "tessel/media_insights/shared/room_nodes.hpp"

#include <string>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/room_graph.hpp"
#include "tessel/media_insights/shared/computations.hpp"
#include "tessel/media_insights/shared/dcr_config.hpp"
#include "tessel/media_insights/shared/room_features.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace tessel::media_insights {
namespace {

// Looks the name up across the version's script folders and returns the text of the script, not
// its path.
std::string script(const MediaInsightsRoomVersion& version, std::string_view name) {
  return media::script_text(media::script_path_in_folders(version.scripts, name));
}

}  // namespace

void build_media_insights_nodes(media::RoomContext& context, const MediaInsightsRoomVersion& version) {
  const media::ComputeFields& compute = context.compute;
  const MediaInsightsRoomFeatures features = media_insights_room_features(context.features, version);

  media::add_static_content_node(
      context, "lm_dcr_config.json",
      serialize_media_insights_dcr_config(media_insights_dcr_config(compute.model_evaluation, features, version)));
  media::add_static_content_node(context, "lumq_media_dcr", feature::package_archive(version.package_edition));
  context.elements.push_back(feature::attestation_specification_element(compute.driver_enclave_specification));
  context.elements.push_back(feature::attestation_specification_element(compute.python_enclave_specification));

  // Hashed matching ids are validated as SHA-256 hex, whatever format the compute states; the
  // stated format applies only when no hashing is set.
  const validation::ValidationConfigV0 audiences_rules = validation::build_audiences_dataset_validation(
      compute.hash_matching_id_with ? feature::FormatType::HashSha256Hex : compute.matching_id_format);
  media::add_leaf(context, "audiences", true, features.rate_limited);
  // Appends to the same element list as the leaves, so its place between the audiences and
  // matching leaves fixes the room's order.
  validation::build_audiences_validation_nodes(
      version.audiences_validation_version, version.audiences_validation_flags(), audiences_rules,
      {.static_content = context.driver_enclave(), .python = context.python_enclave()}, context.elements);
  media::add_leaf(context, "matching", true, features.rate_limited);
  media::add_leaf(context, "segments", false, features.rate_limited);
  media::add_leaf(context, "demographics", false, features.rate_limited);
  media::add_leaf(context, "embeddings", false, features.rate_limited);
  // Never rate limited, unlike the dataset leaves, even when the feature is on.
  media::add_leaf(context, "activated_audiences.json", false, false);

  // The loop variable is a std::string so that the prefix can be joined to it; "segments" gives
  // "ingest_segments" as both node and script name. Only audiences passes true as the last
  // argument.
  for (const std::string dataset : {"demographics", "segments", "embeddings", "audiences"}) {
    media::add_dataset_ingest_node(context, "ingest_" + dataset, script(version, "ingest_" + dataset), dataset,
                                   dataset == "audiences");
  }
  media::add_ingest_matching_node(context, script(version, "ingest_matching"));
  media::add_ingest_audiences_report_node(context);

  media::add_graph_nodes(context, media_insights_computations(), MediaInsightsGraphFacts{features, version},
                         version.scripts);

  if (features.debug) media::add_debug_copies(context);
  // The grant table is chosen by the features, which are the same ones that selected the nodes
  // above.
  media::grant_role_permissions(context, version.grants(features));

  media::add_authentication_method(context);
}

}  // namespace tessel::media_insights
