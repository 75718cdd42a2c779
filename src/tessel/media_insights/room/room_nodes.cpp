/*
 * Fills a room context in a fixed sequence: configuration and package, datasets, ingestion, the
 * conditional computations, debug copies, grants and the authentication method. Features are
 * worked out once and shared by every step that depends on them.
 */
#include "tessel/media_insights/room/room_nodes.hpp"

#include <string>

#include "tessel/feature/package_archive.hpp"
#include "tessel/media/base_room.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/media/room_graph.hpp"
#include "tessel/media_insights/room/dcr_config.hpp"
#include "tessel/media_insights/room/room_features.hpp"

namespace tessel::media_insights {

void build_nodes(media::RoomContext& context, const RoomVersion& version) {
  const media::ComputeFields& compute = context.compute;
  const RoomFeatures features = room_features(context.features, version);

  media::add_static_content_node(context, "lm_dcr_config.json",
                                 serialize_dcr_config(dcr_config(compute.model_evaluation, features, version)));
  media::add_static_content_node(context, "lumq_media_dcr", feature::package_archive(version.package_edition));
  media::base::add_dataset_nodes(context, {.audiences_validation_version = version.audiences_validation_version,
                                           .audiences_validation_flags = version.audiences_validation_flags()});
  media::base::add_ingestion_nodes(context, version.scripts);

  // Nodes and grants are chosen from the same facts, so a condition gives one answer for both. The
  // facts keep a reference to the version, which must outlive them.
  const GraphFacts facts{features, version};
  media::add_graph_nodes(context, computations(), facts, version.scripts);

  if (features.debug) media::add_debug_copy_nodes(context);
  media::grant_rows(context, version.grants(), facts);

  media::add_authentication_method(context);
}

}  // namespace tessel::media_insights
