/*
 * Builds the table of computation nodes of a KD media room, one row per node: its name, its
 * script, its inputs in mount order and, where needed, a condition and a file name. No feature is
 * tested while the table is built: the conditions are stored in the rows as functions, to be
 * called later with a room's features. Inputs refer to other nodes by name, so a row may read one
 * that stands further down. The caller's names fill the places that vary, four dataset nodes and
 * two scripts.
 */
#include <string>
#include <vector>

#include "tessel/feature/media_features.hpp"
#include "tessel/kd_media/first/node_graph.hpp"

namespace tessel::kd_media {
namespace {

using media::GraphNode;
using media::NodeInput;
using Features = std::vector<std::string>;

// True also makes `audiences` true, so rows under this condition can read nodes that stand under
// `audiences`: "score_users" reads "create_audience_user_list" this way.
bool lookalike(const Features& features) { return feature::has_enable_lookalike_audiences_feature(features); }

// Kept apart from `audiences` because it is also used alone, on the "compute_overlap" input of the
// lookalike downloads. A room with lookalike audiences only gets false here and true from
// `audiences`.
bool remarketing_or_rule_based(const Features& features) {
  return feature::has_enable_remarketing_feature(features) ||
         feature::has_enable_rule_based_audiences_feature(features);
}

bool audiences(const Features& features) { return lookalike(features) || remarketing_or_rule_based(features); }

bool insights(const Features& features) { return feature::has_enable_insights_feature(features); }

// The download feature alone adds nothing: without lookalike audiences there is no
// "create_audience_user_list_lal" to download.
bool lookalike_download(const Features& features) {
  return lookalike(features) && feature::has_enable_advertiser_audience_download_feature(features);
}

// With lookalike and download both on, this and `lookalike_download` hold together, so such a room
// has both advertiser download nodes; with remarketing and download it has just this one.
bool audience_download(const Features& features) {
  return audiences(features) && feature::has_enable_advertiser_audience_download_feature(features);
}

bool model_quality(const Features& features) {
  return feature::has_lookalike_audiences_model_performance_evaluation_feature(features);
}

// The inputs most computations mount after their own: the package archive and the configuration.
const NodeInput package_archive{"lumq_media_dcr", "lumq_media_dcr.tar.gz"};
// Gives a node name and no mount name, whereas the archive's node "lumq_media_dcr" is mounted as
// "lumq_media_dcr.tar.gz". Both constants must stay above `lookalike_download_inputs`, which
// copies them during static initialization, and that runs in order of definition within a file.
const NodeInput config{"config.json"};

// The two arguments go together: "create_audience_user_list" with "generate_audience.json", or
// "create_audience_user_list_lal" with "lal_audience.json". Callers pass string literals, whose
// storage lasts as long as the program.
std::vector<NodeInput> estimation_inputs(std::string_view user_list, std::string_view payload) {
  return {{user_list}, {"audiences.json"}, {payload}, package_archive, config};
}

// Always mounts "generate_audience.json", so it suits the plain user list; the lookalike list has
// its own inputs below.
std::vector<NodeInput> download_inputs(std::string_view user_list) {
  return {{"generate_audience.json"}, {"audiences.json"}, {user_list}, package_archive, config};
}

// The lookalike downloads also read the overlap in rooms with remarketing or rule-based audiences.
const std::vector<NodeInput> lookalike_download_inputs{{"audiences.json"},
                                                       {"lal_audience.json"},
                                                       {"create_audience_user_list_lal"},
                                                       package_archive,
                                                       config,
                                                       {"compute_overlap", {}, remarketing_or_rule_based}};

}  // namespace

// The returned list is the same for every room with the same `names`; features decide later which
// rows count. A node renamed here must be renamed in each input that reads it and in the grants,
// since nothing but the string ties them together.
std::vector<GraphNode> kd_media_computations(const KdMediaGraphNames& names) {
  // The node comes from `names` while the mount name is fixed, so the scripts find the segments at
  // "ingest_segments" whichever node supplies them. The embeddings have no such entry: their rows
  // name "ingest_embeddings" directly.
  const NodeInput audiences_table{names.audiences, "ingest_audiences"};
  const NodeInput matching{names.matching, "ingest_matching"};
  const NodeInput segments{names.segments, "ingest_segments"};
  const NodeInput demographics{names.demographics, "ingest_demographics"};
  // The four rows without a condition hold in every room. With remarketing as the only feature,
  // nine more hold, those under `audiences`, which makes 13; adding the advertiser download makes
  // 14.
  return {
      {"compute_relevant_users",
       "compute_relevant_users",
       {{"ingest_embeddings"}, segments, matching, package_archive}},
      {"compute_overlap", "compute_overlap", {matching, audiences_table, package_archive}},
      {"compute_overlap_statistics", "compute_overlap_statistics", {{"compute_overlap"}, package_archive, config}},
      {"get_data_attributes", "get_data_attributes", {demographics, segments, package_archive, config}},

      {"prepare_user_data",
       "prepare_user_data",
       {demographics,
        segments,
        {"ingest_embeddings"},
        {"compute_relevant_users"},
        matching,
        {"compute_overlap"},
        package_archive,
        config},
       lookalike},
      {"score_users",
       "score_users",
       {{"create_audience_user_list"}, {"prepare_user_data"}, package_archive, config},
       lookalike},
      {"score_users_for_model_evaluation",
       "score_users_for_model_evaluation",
       {{"compute_overlap"}, {"prepare_user_data"}, package_archive},
       lookalike},
      {"estimate_audience_size_for_advertiser_lal", "estimate_audience_size_for_advertiser_lal",
       estimation_inputs("create_audience_user_list_lal", "lal_audience.json"), lookalike},
      {"estimate_audience_size_for_publisher_lal", "estimate_audience_size_for_publisher_lal",
       estimation_inputs("create_audience_user_list_lal", "lal_audience.json"), lookalike},
      {"get_lookalike_audience_statistics_id",
       names.lookalike_statistics_script,
       {{"score_users"}, {"generate_audience.json"}, package_archive, config},
       lookalike},
      {"get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_publisher_lal",
       lookalike_download_inputs, lookalike},
      {"create_audience_user_list_lal",
       "create_audience_user_list_lal",
       {{"score_users"},
        demographics,
        segments,
        {"lal_audience.json"},
        {"compute_relevant_users"},
        {"compute_overlap"},
        package_archive,
        config},
       lookalike},
      {"run_create_audience_user_list_lal", names.trigger_script, {{"create_audience_user_list_lal"}}, lookalike},
      {"get_audience_user_list_for_advertiser_lal", "get_audience_user_list_for_advertiser_lal",
       lookalike_download_inputs, lookalike_download},

      {"compute_insights",
       "compute_insights",
       {{"compute_relevant_users"}, {"compute_overlap"}, matching, demographics, segments, package_archive, config},
       insights},

      {"generate_audience.json", {}, {}, audiences},
      {"lal_audience.json", {}, {}, audiences},
      {"get_audiences_for_advertiser",
       "get_audiences_for_advertiser",
       {{"audiences.json"}, {"compute_overlap"}, config, package_archive},
       audiences},
      {"get_audiences_for_publisher",
       "get_audiences_for_publisher",
       {{"audiences.json"}, config, package_archive},
       audiences,
       "view.py"},
      {"get_audience_user_list_for_publisher", "get_audience_user_list_for_publisher",
       download_inputs("create_audience_user_list"), audiences},
      {"create_audience_user_list",
       "create_audience_user_list",
       {{"compute_overlap"},
        matching,
        demographics,
        segments,
        {"ingest_embeddings"},
        package_archive,
        {"generate_audience.json"},
        {"compute_relevant_users"},
        config},
       audiences},
      {"run_create_audience_user_list", names.trigger_script, {{"create_audience_user_list"}}, audiences},
      {"estimate_audience_size_for_advertiser", "estimate_audience_size_for_advertiser",
       estimation_inputs("create_audience_user_list", "generate_audience.json"), audiences},
      {"estimate_audience_size_for_publisher", "estimate_audience_size_for_publisher",
       estimation_inputs("create_audience_user_list", "generate_audience.json"), audiences},
      {"get_audience_user_list_for_advertiser", "get_audience_user_list_for_advertiser",
       download_inputs("create_audience_user_list"), audience_download},

      {"retrieve_model_quality_report",
       "retrieve_model_quality_report",
       {{"score_users_for_model_evaluation"}, package_archive},
       model_quality},
  };
}

}  // namespace tessel::kd_media
