/*
 * Holds the table of a media insights room's computations: each node's script, the inputs it
 * mounts and the conditions under which the node or a single input is present. Conditions are
 * evaluated over the facts of a room, so one table serves all versions and feature sets. The node
 * names are also what the request kind table addresses, so a rename has to be made in both places.
 */
#include "tessel/media_insights/room/room_nodes.hpp"

#include "tessel/media/base_room.hpp"

namespace tessel::media_insights {
namespace {

using namespace conditions;
using Input = media::NodeInputOn<Facts>;

// The inputs most computations mount after their own: the package archive and the configuration.
const Input archive{"lumq_media_dcr", "lumq_media_dcr.tar.gz"};
// Separate from the archive because the two get_audiences nodes mount the configuration without
// it.
const Input config{"lm_dcr_config.json"};

// The user list of one of the audiences that `audiences` lists, for "requested_audience.json".
std::vector<Input> user_list_inputs(std::string_view audiences) {
  // The first four inputs are unconditional and the last three depend on the facts, so a list has
  // from four to seven inputs. The persisted lookalike users are mounted under the same condition
  // as the node that makes them; otherwise the list would name a node the room lacks.
  return {{audiences},
          {"requested_audience.json"},
          archive,
          config,
          {.source = "ingest_matching", .condition = exclusion_version},
          {.source = "persist_lookalike_audience_users", .condition = lookalike},
          {.source = "overlap_basic", .condition = overlap_audiences}};
}

}  // namespace

// Entries with `run` stand for a list of shared base nodes instead of one node. List order is not
// dependency order: get_audiences_for_advertiser comes before compute_available_audiences, which
// it mounts. That second node names overlap_basic twice, first and last, under different
// conditions, so the facts decide its position among the inputs. The advertiser user list mounts
// get_audiences_for_advertiser without a condition, so it relies on `activation` holding wherever
// `advertiser_download` does.
const std::vector<GraphNode>& computations() {
  static const std::vector<GraphNode> nodes{
      {.inputs = {}, .run = &media::base::relevant_users_nodes()},
      {.name = "overlap_basic",
       .script = "overlap_basic",
       .inputs = {{"ingest_matching"}, {"ingest_audiences"}, archive, config}},
      {.name = "compute_overlap_statistics",
       .script = "compute_overlap_statistics",
       .inputs = {{"overlap_basic"}, archive, config}},

      {.inputs = {}, .condition = lookalike, .run = &media::base::lookalike_model_nodes()},
      {.name = "score_users_for_model_evaluation",
       .script = "score_users_for_model_evaluation",
       .inputs = {{"prepare_training_data"}, archive, config},
       .condition = lookalike_evaluation_scoring,
       .no_resource_settings = true},
      {.name = "persist_lookalike_audience_users",
       .script = "persist_lookalike_audience_users",
       .inputs = {{"activated_audiences.json"}, {"score_users"}, archive, config},
       .condition = lookalike,
       .no_resource_settings = true},

      {.name = "compute_insights",
       .script = "compute_insights",
       .inputs = {{"compute_relevant_users"},
                  {"overlap_basic"},
                  {"ingest_audiences"},
                  {"ingest_matching"},
                  {"ingest_demographics"},
                  {"ingest_segments"},
                  archive,
                  config},
       .condition = insights},

      {.name = "get_audiences_for_advertiser",
       .script = "get_audiences_for_advertiser",
       .inputs = {{"activated_audiences.json"}, {"compute_available_audiences"}, config},
       .condition = activation,
       .no_resource_settings = true},
      {.name = "get_audiences_for_publisher",
       .script = "get_audiences_for_publisher",
       .inputs = {{"activated_audiences.json"}, config},
       .condition = activation,
       .file_name = "view.py",
       .no_resource_settings = true},
      {.name = "compute_available_audiences",
       .script = "compute_available_audiences",
       .inputs = {{.source = "overlap_basic", .condition = overlap_first_for_retargeting},
                  {.source = "score_users", .condition = lookalike},
                  {.source = "ingest_matching", .condition = exclusion_targeting},
                  archive,
                  config,
                  {.source = "overlap_basic", .condition = overlap_last_for_overlap_audiences}},
       .condition = activation,
       .no_resource_settings = true},
      {.name = "get_audience_user_list",
       .script = "get_audience_user_list",
       .inputs = user_list_inputs("activated_audiences.json"),
       .condition = activation,
       .no_resource_settings = true,
       .parameter = "requested_audience.json"},
      {.name = "get_audience_user_list_for_advertiser",
       .script = "get_audience_user_list_for_advertiser",
       .inputs = user_list_inputs("get_audiences_for_advertiser"),
       .condition = advertiser_download,
       .no_resource_settings = true,
       .parameter = "requested_audience.json"},

      {.name = "retrieve_model_quality_report",
       .script = "retrieve_model_quality_report",
       .inputs = {{"score_users"},
                  {.source = "score_users_for_model_evaluation", .condition = evaluation_scoring},
                  archive,
                  config},
       .condition = model_quality,
       .no_resource_settings = true},
  };
  // Built on the first call and shared by later ones, so the reference stays valid until the
  // program ends.
  return nodes;
}

}  // namespace tessel::media_insights
