/*
 * Holds the table of computation nodes of a media insights room. An entry gives a node's names,
 * its inputs and, where it isn't in every room, the condition it depends on; an input can carry a
 * condition of its own. Inputs name other nodes, so together the entries describe how data runs
 * from the ingested datasets through overlap and scoring to audiences, user lists and reports. The
 * table is built once and handed out by reference.
 */
#include "tessel/media_insights/v0/computations.hpp"

namespace tessel::media_insights {
namespace {

using namespace conditions;
using Input = media::NodeInputOn<Facts>;

// The inputs most computations mount after their own: the package archive and the configuration.
const Input archive{"lumq_media_dcr", "lumq_media_dcr.tar.gz"};
// The node comes first and the mounted name second, the reverse of InputMount in room_nodes.cpp;
// one name is enough here because the node and the file are called the same.
const Input config{"lm_dcr_config.json"};

// The user list of one of the audiences that `audiences` lists, for "requested_audience.json".
std::vector<Input> user_list_inputs(std::string_view audiences) {
  // The first four inputs are unconditional, the last three depend on the version or the features.
  // The order is that of the mounts in add_user_list_node of room_nodes.cpp, so a change to one
  // belongs in the other.
  return {{audiences},
          {"requested_audience.json"},
          archive,
          config,
          {"ingest_matching", {}, exclusion_version},
          {"persist_lookalike_audience_users", {}, lookalike},
          {"overlap_basic", {}, overlap_audiences}};
}

}  // namespace

const std::vector<MediaInsightsGraphNode>& media_insights_computations() {
  // Built on the first call. The order of entries isn't one of dependency:
  // "get_audiences_for_advertiser" stands before the "compute_available_audiences" it reads. That
  // node lists "overlap_basic" twice under different conditions, because its place among the
  // inputs differs: ahead of the scores for retargeting before exclusion, last for overlap
  // audiences with exclusion.
  static const std::vector<MediaInsightsGraphNode> nodes{
      {"compute_relevant_users",
       "compute_relevant_users",
       {{"ingest_embeddings"}, {"ingest_segments"}, archive, config}},
      {"overlap_basic", "overlap_basic", {{"ingest_matching"}, {"ingest_audiences"}, archive, config}},
      {"compute_overlap_statistics", "compute_overlap_statistics", {{"overlap_basic"}, archive, config}},

      {"prepare_training_data",
       "prepare_training_data",
       {{"ingest_demographics"},
        {"ingest_segments"},
        {"ingest_embeddings"},
        {"compute_relevant_users"},
        {"ingest_matching"},
        {"overlap_basic"},
        archive,
        config},
       lookalike},
      {"score_users", "score_users", {{"prepare_training_data"}, archive, config}, lookalike, "run.py", true},
      {"score_users_for_model_evaluation",
       "score_users_for_model_evaluation",
       {{"prepare_training_data"}, archive, config},
       lookalike_evaluation_scoring,
       "run.py",
       true},
      {"persist_lookalike_audience_users",
       "persist_lookalike_audience_users",
       {{"activated_audiences.json"}, {"score_users"}, archive, config},
       lookalike,
       "run.py",
       true},

      {"compute_insights",
       "compute_insights",
       {{"compute_relevant_users"},
        {"overlap_basic"},
        {"ingest_audiences"},
        {"ingest_matching"},
        {"ingest_demographics"},
        {"ingest_segments"},
        archive,
        config},
       insights},

      {"get_audiences_for_advertiser",
       "get_audiences_for_advertiser",
       {{"activated_audiences.json"}, {"compute_available_audiences"}, config},
       activation,
       "run.py",
       true},
      {"get_audiences_for_publisher",
       "get_audiences_for_publisher",
       {{"activated_audiences.json"}, config},
       activation,
       "view.py",
       true},
      {"compute_available_audiences",
       "compute_available_audiences",
       {{"overlap_basic", {}, retargeting_before_exclusion},
        {"score_users", {}, lookalike},
        {"ingest_matching", {}, exclusion_targeting},
        archive,
        config,
        {"overlap_basic", {}, overlap_audiences_with_exclusion}},
       activation,
       "run.py",
       true},
      {"get_audience_user_list",
       "get_audience_user_list",
       user_list_inputs("activated_audiences.json"),
       activation,
       "run.py",
       true,
       {},
       "requested_audience.json"},
      {"get_audience_user_list_for_advertiser",
       "get_audience_user_list_for_advertiser",
       user_list_inputs("get_audiences_for_advertiser"),
       advertiser_download,
       "run.py",
       true,
       {},
       "requested_audience.json"},

      {"retrieve_model_quality_report",
       "retrieve_model_quality_report",
       {{"score_users"}, {"score_users_for_model_evaluation", {}, evaluation_scoring}, archive, config},
       model_quality,
       "run.py",
       true},
  };
  // The table has static storage, so the reference stays valid after the call and later calls
  // return the same object.
  return nodes;
}

}  // namespace tessel::media_insights
