/*
 * Holds, as data, the computations that follow ingestion in a lookalike compute room and the
 * grants that depend on its features. The room compiler walks both. The list mixes the room's own
 * nodes with two shared runs of nodes, and a node refers to its inputs by name, so a name must
 * agree with the node or leaf added elsewhere. Feature predicates switch the optional parts on.
 */
#include "tessel/lookalike_media/compute_graph/room_compiler.hpp"

#include <string>

#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"
#include "tessel/media/base_room.hpp"

namespace tessel::lookalike_media {
namespace {

using media::NodeInput;

using namespace media::grant_table;

// Used twice: as the condition of the "retrieve_model_quality_report" node and of the grant to run
// it. Both must keep the same test, or the table would grant a node the room lacks, or leave the
// node without this grant.
bool model_quality(const std::vector<std::string>& features) {
  return feature::has_feature(features, feature::enable_model_performance_evaluation_feature);
}
bool audit_log_retrieval(const std::vector<std::string>& features) {
  return feature::has_feature(features, feature::enable_audit_log_retrieval_feature);
}
// Gates a grant that goes to the publisher alone, while the other rows of the table go to all four
// roles.
bool dev_computations(const std::vector<std::string>& features) {
  return feature::has_feature(features, feature::enable_dev_computations_feature);
}

// Every computation mounts the configuration file last, and all but the views, which read JSON
// files alone, the package archive before it.
const NodeInput package{"lumq_media_dcr", "lumq_media_dcr.tar.gz"};
// The node names here and in `package` must match the static content nodes that NodeSet::build
// adds before the computations.
const NodeInput config{"lm_dcr_config.json"};

// kind, node, roles, condition
constexpr media::FeatureGrantRow grants[] = {
    {Run, "retrieve_model_quality_report", media::four_roles, model_quality},
    {RetrieveAuditLog, {}, media::four_roles, audit_log_retrieval},
    {ExecuteDevelopmentCompute, {}, {Publisher}, dev_computations},
};
// Checked at compile time, so a malformed row stops the build instead of surfacing when a room is
// compiled.
static_assert(media::well_formed<std::vector<std::string>>(grants, media::four_roles));

}  // namespace

// Built on the first call and then shared by every room, so nothing specific to one DCR may go in;
// what varies is left to `.condition`, tested against the features. Order follows the data:
// "create_activated_audiences" reads "score_users", "modelled_audience_insights" reads the
// activated audiences, and its view reads the insights. A new node belongs after those it mounts.
// For "get_lookalike_audience", `.parameter` repeats the name of one of its inputs, so the two
// must change together.
const std::vector<media::GraphNode>& compute_computations() {
  static const std::vector<media::GraphNode> nodes{
      {.inputs = {}, .run = &media::base::relevant_users_nodes()},
      {.name = "overlap_basic",
       .script = "overlap_basic",
       .inputs = {{"ingest_matching"}, {"ingest_audiences"}, {"compute_relevant_users"}, package, config}},
      {.name = "consentless_overlap_insights",
       .script = "consentless_overlap_insights",
       .inputs = {{"compute_relevant_users"},
                  {"ingest_audiences"},
                  {"ingest_matching"},
                  {"ingest_demographics"},
                  {"ingest_segments"},
                  package,
                  config}},
      {.inputs = {}, .run = &media::base::lookalike_model_nodes()},
      {.name = "create_activated_audiences",
       .script = "create_activated_audiences",
       .inputs = {{"activated_audiences.json"}, {"score_users"}, package, config},
       .no_resource_settings = true},
      {.name = "get_lookalike_audience",
       .script = "get_lookalike_audience",
       .inputs =
           {{"activated_audiences.json"}, {"requested_audience.json"}, {"create_activated_audiences"}, package, config},
       .no_resource_settings = true,
       .parameter = "requested_audience.json"},
      {.name = "modelled_audience_insights",
       .script = "modelled_audience_insights",
       .inputs = {{"create_activated_audiences"},
                  {"ingest_segments"},
                  {"ingest_demographics"},
                  {"compute_relevant_users"},
                  package,
                  config}},
      {.name = "modelled_audience_insights_view",
       .script = "modelled_audience_insights_view",
       .inputs = {{"modelled_audience_insights"}, {"activated_audiences.json"}, config},
       .no_resource_settings = true},
      {.name = "view_activated_audiences",
       .script = "view_activated_audiences",
       .inputs = {{"activated_audiences.json"}, config},
       .no_resource_settings = true},
      {.name = "view_published_activated_audiences",
       .script = "view_published_activated_audiences",
       .inputs = {{"activated_audiences.json"}, config},
       .file_name = "view.py",
       .no_resource_settings = true},
      {.name = "compute_audience_sizes",
       .script = "compute_audience_sizes",
       .inputs = {{"score_users"}, package, config},
       .no_resource_settings = true},
      {.name = "retrieve_model_quality_report",
       .script = "retrieve_model_quality_report",
       .inputs = {{"score_users"}, package, config},
       .condition = model_quality,
       .no_resource_settings = true},
  };
  return nodes;
}

// The span views a constant array, so it stays valid for the whole run. With none of the three
// features present, no row's condition holds.
std::span<const media::FeatureGrantRow> compute_grant_table() { return grants; }

}  // namespace tessel::lookalike_media
