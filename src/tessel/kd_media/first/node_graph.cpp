#include "tessel/kd_media/first/node_graph.hpp"

#include <string>
#include <utility>
#include <vector>

#include "tessel/feature/attestation_element.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/kd_media/first/room_grants.hpp"
#include "tessel/kd_media/shared/config_file.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/participants.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/validation/audiences_validation.hpp"

namespace tessel::kd_media {
namespace {

void add_datasets(media::RoomContext& context, const KdMediaRoomVersion& version) {
  const media::ComputeFields& compute = context.compute;
  const bool rate_limited = feature::has_enable_rate_limiting_on_publish_dataset_feature(context.features);
  const validation::ValidationConfigV0 audiences_rules = validation::build_audiences_dataset_validation(
      compute.hash_matching_id_with ? feature::FormatType::HashSha256Hex : compute.matching_id_format);
  media::add_leaf(context, "audiences", true, rate_limited);
  validation::build_audiences_validation_nodes(
      version.validation_version, {.write_parquet = true}, audiences_rules,
      {.static_content = context.driver_enclave(), .python = context.python_enclave()}, context.elements);
  media::add_leaf(context, "matching", true, rate_limited);
  media::add_leaf(context, "segments", false, rate_limited);
  media::add_leaf(context, "demographics", false, rate_limited);
  media::add_leaf(context, "embeddings", false, rate_limited);
  media::add_leaf(context, "audiences.json", false, false);
}

std::string script(const KdMediaRoomVersion& version, std::string_view name) {
  return media::script_text(media::script_path_in_folders(version.script_folders, name));
}

void add_ingestion(media::RoomContext& context, const KdMediaRoomVersion& version) {
  for (const std::string dataset : {"demographics", "segments", "embeddings", "audiences"}) {
    media::add_dataset_ingest_node(context, "ingest_" + dataset, script(version, "ingest_" + dataset), dataset,
                                   dataset == "audiences");
  }
  media::add_ingest_matching_node(context, script(version, "ingest_matching"));
  media::add_ingest_audiences_report_node(context);
}

void build_kd_media_node_graph(media::RoomContext& context, const KdMediaRoomVersion& version) {
  const media::ComputeFields& compute = context.compute;
  media::add_static_content_node(
      context, "config.json",
      serialize_kd_media_config_json(kd_media_dcr_config(compute.model_evaluation, context.features)));
  media::add_static_content_node(context, "lumq_media_dcr", feature::package_archive(version.package_edition));
  context.elements.push_back(feature::attestation_specification_element(compute.driver_enclave_specification));
  context.elements.push_back(feature::attestation_specification_element(compute.python_enclave_specification));
  add_datasets(context, version);
  add_ingestion(context, version);
  media::add_graph_nodes(context,
                         kd_media_computations({.audiences = "ingest_audiences",
                                                .matching = "ingest_matching",
                                                .segments = "ingest_segments",
                                                .demographics = "ingest_demographics",
                                                .lookalike_statistics_script = "get_lookalike_audience_statistics",
                                                .trigger_script = "copy_inputs"}),
                         version.script_folders);
  if (feature::has_enable_debug_mode_feature(context.features)) media::add_debug_copies(context);
  media::grant_role_permissions(context, kd_media_v0_grants(context.features));
  media::add_authentication_method(context);
}

}  // namespace

media::MediaRoomFrame kd_media_room_frame(const std::vector<std::string>& features) {
  return {.data_partners = feature::has_enable_data_partner_feature(features),
          .model_quality_email = media::model_quality_email,
          .container_resource_settings = false,
          .config_node = "config.json"};
}

media::MediaRoom compile_first_generation_room(const media::ComputeFieldsWithDataPartners& compute,
                                               const std::vector<std::string>& features,
                                               const KdMediaRoomVersion& version) {
  return media::compile_media_room(compute, compute.data_partner_emails, features, kd_media_room_frame(features),
                                   [&](media::RoomContext& context) { build_kd_media_node_graph(context, version); });
}

}  // namespace tessel::kd_media
