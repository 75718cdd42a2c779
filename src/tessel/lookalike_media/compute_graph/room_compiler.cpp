/*
 * Builds the room of a compute document. The document's fields are copied into the form the shared
 * media code takes, a context is opened on them, NodeSet::build fills that context, and
 * finish_media_room turns it into the result. The context is the state all steps share, so their
 * order matters: leaves and static content come before the computations that mount them, and nodes
 * before the grants that name them.
 */
#include "tessel/lookalike_media/compute_graph/room_compiler.hpp"

#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/feature/package_archive.hpp"
#include "tessel/json/json.hpp"
#include "tessel/lookalike_media/room/room_version.hpp"
#include "tessel/media/base_room.hpp"
#include "tessel/media/node_builders.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media/room_grants.hpp"
#include "tessel/media/room_graph.hpp"

namespace tessel::lookalike_media {
namespace {

struct ComputeConfig {
  std::optional<feature::ModelEvaluationConfig> model_evaluation;  // null when absent
  bool enable_debug_mode = false;
};

// These names and their order are the JSON that the computations mount as "lm_dcr_config.json";
// renaming or reordering a field changes that file's content.
constexpr auto describe(json::Type<ComputeConfig>) {
  return json::record("ComputeConfig", json::field("modelEvaluation", &ComputeConfig::model_evaluation),
                      json::field("enableDebugMode", &ComputeConfig::enable_debug_mode));
}

// The compute graph's script files end in "_script".
constexpr std::string_view script_suffix = "_script";

// The generator that validates the audiences of every lookalike room.
constexpr int lookalike_audiences_validation_generator = 2;

// The computations whose log and timer report a room in debug mode copies, in this order.
constexpr std::string_view debug_copied_nodes[] = {"compute_relevant_users",
                                                   "prepare_training_data",
                                                   "score_users",
                                                   "ingest_matching",
                                                   "ingest_audiences",
                                                   "ingest_demographics",
                                                   "ingest_embeddings",
                                                   "ingest_segments",
                                                   "overlap_basic",
                                                   "compute_audience_sizes",
                                                   "consentless_overlap_insights",
                                                   "modelled_audience_insights",
                                                   "create_activated_audiences"};
// Kept out of the list above because its node is present only with the model evaluation feature.
constexpr std::string_view model_quality_report = "retrieve_model_quality_report";

// Participants and enclaves are copied as whole base parts, the rest field by field, so a field
// newly added to the target keeps its default until it gets a line here. Debug mode is not carried
// over: the build reads it from the features, and compute_config from the document.
media::ComputeFields room_fields(const DcrComputeFields& compute) {
  media::ComputeFields fields;
  static_cast<media::Participants&>(fields) = compute;
  static_cast<media::Enclaves&>(fields) = compute;
  fields.matching_id_format = compute.matching_id_format;
  fields.hash_matching_id_with = compute.hash_matching_id_with;
  fields.model_evaluation = compute.model_evaluation;
  fields.rate_limit_publish_data_window_seconds = compute.rate_limit_publish_data_window_seconds;
  fields.rate_limit_publish_data_num_per_window = compute.rate_limit_publish_data_num_per_window;
  return fields;
}

// Holds references only, so everything it is given must outlive the call to build. `version`
// chooses the package, the script folders and the limit on activated audiences; `room` serves just
// the fixed grants.
struct NodeSet {
  media::RoomContext& context;
  const DcrComputeFields& compute;
  const ComputeVersion& version;
  const RoomVersion& room;

  bool has(std::string_view feature) const { return feature::has_feature(context.features, feature); }

  void build() const {
    const bool model_quality = has(feature::enable_model_performance_evaluation_feature);
    // Taken from the features, not from compute.enable_debug_mode, which goes only into the
    // configuration file. A document with enableDebugMode true but no debug feature therefore gets
    // a configuration that says true and no copy nodes.
    const bool debug = feature::has_enable_debug_mode_feature(context.features);

    media::base::add_dataset_nodes(context,
                                   {.audiences_validation_version = lookalike_audiences_validation_generator,
                                    .segments_required = true,
                                    .rate_limited_activated_audiences = version.rate_limited_activated_audiences});
    media::base::add_ingestion_nodes(context, version.script_folders, script_suffix);

    // A package edition missing from the build throws here, after the dataset validation above;
    // moving this line up would change which error a document with both problems reports.
    media::add_static_content_node(context, "lumq_media_dcr", feature::package_archive(version.package_edition));
    media::add_static_content_node(context, "lm_dcr_config.json", compute_config(compute));

    // Script names get the suffix and are sought folder by folder. With the v3 set,
    // "overlap_basic_script" is looked up in lookalike_media/v3/compute/v3, then
    // lookalike_media/v3/compute/v1, then lookalike_media/v0.
    media::add_graph_nodes(context, compute_computations(), version.script_folders, script_suffix);

    if (debug) {
      // Copied into a vector because the length varies: 13 names, or 14 with the model quality
      // report at the end.
      std::vector<std::string> copied(std::begin(debug_copied_nodes), std::end(debug_copied_nodes));
      if (model_quality) copied.emplace_back(model_quality_report);
      // A separate loop from the grants, so that all copy nodes are in place before the first
      // grant on them, and the grants follow in the same order.
      for (const std::string& name : copied) media::add_debug_copy_nodes(context, name);
      for (const std::string& name : copied)
        media::grant(context, media::GrantKind::DebugCopies, name, media::four_roles);
    }

    // The fixed grants are those of the whole-room version whose ingestion the compute room has.
    media::grant_rows(context, room_grant_table(), room);
    // The same walk with another subject: the rows above are tested against the room version,
    // these against the DCR's features.
    media::grant_rows(context, compute_grant_table(), context.features);

    media::add_authentication_method(context);
  }
};

}  // namespace

// An absent evaluation is written as null, so a document with neither setting gives
// {"modelEvaluation":null,"enableDebugMode":false}.
std::string compute_config(const DcrComputeFields& compute) {
  return json::write(
      ComputeConfig{.model_evaluation = compute.model_evaluation, .enable_debug_mode = compute.enable_debug_mode});
}

media::MediaRoom compile_compute_room(const DcrComputeFields& compute, const std::vector<std::string>& features,
                                      const ComputeVersion& version, const RoomVersion& room) {
  const media::ComputeFields fields = room_fields(compute);
  // One default frame goes to both the opening and the finishing call, so the two work from the
  // same settings.
  const media::MediaRoomFrame frame{};
  media::RoomContext context = media::media_room_context(fields, features, frame);
  NodeSet{context, compute, version, room}.build();
  return media::finish_media_room(context, std::nullopt, frame);
}

}  // namespace tessel::lookalike_media
