/*
 * Builds the room of a first-generation DCR. The features give a frame, the frame and the compute
 * give a RoomContext, and build_node_graph passes that one context through a series of calls that
 * add nodes and grants to it. The finishing step then turns the filled context into the room, so
 * whatever belongs in the room has to be added before it.
 */
#include "tessel/kd_media/first/node_graph.hpp"

#include <string>
#include <utility>
#include <vector>

#include "tessel/feature/package_archive.hpp"
#include "tessel/kd_media/room/config_file.hpp"
#include "tessel/kd_media/room/room_graph.hpp"
#include "tessel/media/base_room.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/room_frame.hpp"

namespace tessel::kd_media {
namespace {

void build_node_graph(media::RoomContext& context, const RoomVersion& version) {
  const media::ComputeFields& compute = context.compute;
  // The content follows from the model evaluation settings and the features; the version row plays
  // no part in it.
  media::add_static_content_node(
      context, "config.json", serialize_kd_media_config_json(dcr_config(compute.model_evaluation, context.features)));
  // The node keeps one name for every edition, and the version's package edition selects only the
  // content.
  media::add_static_content_node(context, "lumq_media_dcr", feature::package_archive(version.package_edition));
  // "audiences.json" is also the leaf named by the "publishAudiencesJson" and
  // "unpublishAudiencesJson" rows of the request table, so the two spellings must change together.
  media::base::add_dataset_nodes(context, {.audiences_validation_version = version.validation_version,
                                           .audiences_validation_flags = {.write_parquet = true},
                                           .activated_audiences = "audiences.json"});
  media::base::add_ingestion_nodes(context, version.script_folders);
  // Supplies the node and script names this generation uses for the shared computations. The
  // version's script folders are the same ones passed to the ingestion nodes.
  media::add_graph_nodes(context,
                         computations({.audiences = "ingest_audiences",
                                       .matching = "ingest_matching",
                                       .segments = "ingest_segments",
                                       .demographics = "ingest_demographics",
                                       .lookalike_statistics_script = "get_lookalike_audience_statistics",
                                       .trigger_script = "copy_inputs"}),
                         version.script_folders);
  // The copies are added only when the features turn debugging on, so other rooms do not carry
  // these nodes.
  if (conditions::debug(context.features)) media::add_debug_copy_nodes(context);
  // Receives the features as well, because grant rows can depend on them.
  media::grant_rows(context, first_generation_grants(), context.features);
  media::add_authentication_method(context);
}

}  // namespace

media::MediaRoom compile_first_generation_room(const media::ComputeFieldsWithDataPartners& compute,
                                               const std::vector<std::string>& features, const RoomVersion& version) {
  // The same frame opens the context and finishes the room, which keeps both ends in line with one
  // set of features.
  const media::MediaRoomFrame frame = room_frame(features);
  media::RoomContext context = media::media_room_context(compute, features, frame);
  build_node_graph(context, version);
  // The data partner emails are handed over separately, because the node graph sees the compute
  // only as media::ComputeFields.
  return media::finish_media_room(context, compute.data_partner_emails, frame);
}

}  // namespace tessel::kd_media
