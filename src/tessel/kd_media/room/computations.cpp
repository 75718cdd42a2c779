#include <string>
#include <vector>

#include "tessel/kd_media/room/room_conditions.hpp"
#include "tessel/kd_media/room/room_graph.hpp"

namespace tessel::kd_media {
namespace {

using namespace conditions;

// The inputs most computations mount after their own: the package archive and the configuration.
const NodeInput package_archive{"lumq_media_dcr", "lumq_media_dcr.tar.gz"};
// Both shared inputs are defined ahead of lookalike_download_inputs, which copies them while the
// file's constants are being initialized in order of definition.
const NodeInput config{"config.json"};

// The five inputs of an audience size estimate, in a fixed order. For example,
// ("create_audience_user_list_lal", "lal_audience.json") gives the lookalike user list,
// "audiences.json", "lal_audience.json", the package archive and the configuration. The user list
// and the payload have to come from the same family, as the two arguments are not checked against
// each other.
std::vector<NodeInput> estimation_inputs(std::string_view user_list, std::string_view payload) {
  return {{user_list}, {"audiences.json"}, {payload}, package_archive, config};
}

// Unlike the estimates, the downloads mount the payload first and the user list third, and the
// payload is fixed to "generate_audience.json". The lookalike downloads therefore have a list of
// their own, with "lal_audience.json" and a conditional input.
std::vector<NodeInput> download_inputs(std::string_view user_list) {
  return {{"generate_audience.json"}, {"audiences.json"}, {user_list}, package_archive, config};
}

// The lookalike downloads also read the overlap in rooms with remarketing or rule-based audiences.
const std::vector<NodeInput> lookalike_download_inputs{
    {"audiences.json"},
    {"lal_audience.json"},
    {"create_audience_user_list_lal"},
    package_archive,
    config,
    {.source = "compute_overlap", .condition = remarketing_or_rule_based}};

}  // namespace

// The order is not one of dependency: "score_users" mounts "create_audience_user_list", which
// comes much later. What must hold is that a node's inputs exist whenever its own condition does.
// That works for the lookalike entries because `audiences` is true whenever `lookalike` is: a room
// with lookalike audiences alone gets both groups, so "score_users" finds its user list, while a
// room with remarketing alone gets the `audiences` entries and none of the lookalike ones.
// Narrowing `audiences` would break this.
std::vector<GraphNode> computations(const GraphNames& names) {
  // The first name is the node to read, the second the name it is mounted under: with
  // "audiences_validation" as names.audiences, the scripts still find "ingest_audiences". The
  // variable is not called `audiences` because that would hide the condition of the same name used
  // below.
  const NodeInput audiences_table{names.audiences, "ingest_audiences"};
  const NodeInput matching{names.matching, "ingest_matching"};
  const NodeInput segments{names.segments, "ingest_segments"};
  // The embeddings have no entry in GraphNames: the list mounts "ingest_embeddings" by that
  // literal name, so a generation's graph has to supply a node called exactly so.
  const NodeInput demographics{names.demographics, "ingest_demographics"};
  // The first four entries carry no condition and so belong to every room; later entries, such as
  // "compute_insights", can mount them without repeating a condition.
  return {
      {.name = "compute_relevant_users",
       .script = "compute_relevant_users",
       .inputs = {{"ingest_embeddings"}, segments, matching, package_archive}},
      {.name = "compute_overlap", .script = "compute_overlap", .inputs = {matching, audiences_table, package_archive}},
      {.name = "compute_overlap_statistics",
       .script = "compute_overlap_statistics",
       .inputs = {{"compute_overlap"}, package_archive, config}},
      {.name = "get_data_attributes",
       .script = "get_data_attributes",
       .inputs = {demographics, segments, package_archive, config}},

      {.name = "prepare_user_data",
       .script = "prepare_user_data",
       .inputs = {demographics,
                  segments,
                  {"ingest_embeddings"},
                  {"compute_relevant_users"},
                  matching,
                  {"compute_overlap"},
                  package_archive,
                  config},
       .condition = lookalike},
      {.name = "score_users",
       .script = "score_users",
       .inputs = {{"create_audience_user_list"}, {"prepare_user_data"}, package_archive, config},
       .condition = lookalike},
      {.name = "score_users_for_model_evaluation",
       .script = "score_users_for_model_evaluation",
       .inputs = {{"compute_overlap"}, {"prepare_user_data"}, package_archive},
       .condition = lookalike},
      {.name = "estimate_audience_size_for_advertiser_lal",
       .script = "estimate_audience_size_for_advertiser_lal",
       .inputs = estimation_inputs("create_audience_user_list_lal", "lal_audience.json"),
       .condition = lookalike},
      {.name = "estimate_audience_size_for_publisher_lal",
       .script = "estimate_audience_size_for_publisher_lal",
       .inputs = estimation_inputs("create_audience_user_list_lal", "lal_audience.json"),
       .condition = lookalike},
      {.name = "get_lookalike_audience_statistics_id",
       .script = names.lookalike_statistics_script,
       .inputs = {{"score_users"}, {"generate_audience.json"}, package_archive, config},
       .condition = lookalike},
      {.name = "get_audience_user_list_for_publisher_lal",
       .script = "get_audience_user_list_for_publisher_lal",
       .inputs = lookalike_download_inputs,
       .condition = lookalike},
      {.name = "create_audience_user_list_lal",
       .script = "create_audience_user_list_lal",
       .inputs = {{"score_users"},
                  demographics,
                  segments,
                  {"lal_audience.json"},
                  {"compute_relevant_users"},
                  {"compute_overlap"},
                  package_archive,
                  config},
       .condition = lookalike},
      {.name = "run_create_audience_user_list_lal",
       .script = names.trigger_script,
       .inputs = {{"create_audience_user_list_lal"}},
       .condition = lookalike},
      {.name = "get_audience_user_list_for_advertiser_lal",
       .script = "get_audience_user_list_for_advertiser_lal",
       .inputs = lookalike_download_inputs,
       .condition = lookalike_download},

      {.name = "compute_insights",
       .script = "compute_insights",
       .inputs =
           {{"compute_relevant_users"}, {"compute_overlap"}, matching, demographics, segments, package_archive, config},
       .condition = insights},

      // The parameters name their empty inputs: GCC 12 stops with an internal error on an entry here that leaves
      // them to their default.
      {.name = "generate_audience.json", .inputs = {}, .condition = audiences},
      {.name = "lal_audience.json", .inputs = {}, .condition = audiences},
      {.name = "get_audiences_for_advertiser",
       .script = "get_audiences_for_advertiser",
       .inputs = {{"audiences.json"}, {"compute_overlap"}, config, package_archive},
       .condition = audiences},
      {.name = "get_audiences_for_publisher",
       .script = "get_audiences_for_publisher",
       .inputs = {{"audiences.json"}, config, package_archive},
       .condition = audiences,
       .file_name = "view.py"},
      {.name = "get_audience_user_list_for_publisher",
       .script = "get_audience_user_list_for_publisher",
       .inputs = download_inputs("create_audience_user_list"),
       .condition = audiences},
      {.name = "create_audience_user_list",
       .script = "create_audience_user_list",
       .inputs = {{"compute_overlap"},
                  matching,
                  demographics,
                  segments,
                  {"ingest_embeddings"},
                  package_archive,
                  {"generate_audience.json"},
                  {"compute_relevant_users"},
                  config},
       .condition = audiences},
      {.name = "run_create_audience_user_list",
       .script = names.trigger_script,
       .inputs = {{"create_audience_user_list"}},
       .condition = audiences},
      {.name = "estimate_audience_size_for_advertiser",
       .script = "estimate_audience_size_for_advertiser",
       .inputs = estimation_inputs("create_audience_user_list", "generate_audience.json"),
       .condition = audiences},
      {.name = "estimate_audience_size_for_publisher",
       .script = "estimate_audience_size_for_publisher",
       .inputs = estimation_inputs("create_audience_user_list", "generate_audience.json"),
       .condition = audiences},
      {.name = "get_audience_user_list_for_advertiser",
       .script = "get_audience_user_list_for_advertiser",
       .inputs = download_inputs("create_audience_user_list"),
       .condition = audience_download},

      {.name = "retrieve_model_quality_report",
       .script = "retrieve_model_quality_report",
       .inputs = {{"score_users_for_model_evaluation"}, package_archive},
       .condition = model_quality},
  };
}

}  // namespace tessel::kd_media
