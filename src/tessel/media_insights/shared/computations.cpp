/*
 * Declares the computation nodes of a room as one static list, with conditions attached to nodes
 * and to single inputs. A condition is a function of the room's features and its version's
 * switches, so the list itself holds nothing specific to a room and can serve them all. Nodes
 * refer to each other by name, and those names tie the list to the ingestion and static content
 * nodes built elsewhere.
 */
#include "tessel/media_insights/shared/computations.hpp"

namespace tessel::media_insights {
namespace {

using Facts = MediaInsightsGraphFacts;
using Input = media::NodeInputOn<Facts>;

// The conditions below are stored in the node list as functions and get their facts as an
// argument, so they must depend on nothing else.
bool lookalike(const Facts& f) { return f.features.lookalike; }
bool insights(const Facts& f) { return f.features.insights; }
bool activation(const Facts& f) { return f.features.activation(); }
// Activation is tested again because this user list reads get_audiences_for_advertiser, a node
// that exists only under activation. The download feature alone must not add a node whose input is
// absent.
bool advertiser_download(const Facts& f) { return f.features.activation() && f.features.advertiser_download; }
bool model_quality(const Facts& f) { return f.features.model_quality; }
bool evaluation_scoring(const Facts& f) { return f.version.switches.has(Switch::EvaluationScoring); }
// Both parts are needed: the switch says that the version has the second scoring, and lookalike
// brings prepare_training_data, which the scoring reads.
bool lookalike_evaluation_scoring(const Facts& f) { return lookalike(f) && evaluation_scoring(f); }
// Tests the version, not the room: it holds even where the room has exclusion targeting turned
// off. The next condition tests the room's feature.
bool exclusion_version(const Facts& f) { return f.version.switches.has(Switch::ExclusionTargeting); }
bool exclusion_targeting(const Facts& f) { return f.features.exclusion_targeting; }
bool overlap_audiences(const Facts& f) { return f.features.overlap_audiences(); }
// Before the versions with exclusion targeting the available audiences read the overlap first,
// and only for retargeting; with it last, for every audience that reads it.
bool retargeting_before_exclusion(const Facts& f) { return !exclusion_version(f) && f.features.retargeting; }
// Cannot hold together with retargeting_before_exclusion, since the two need opposite values of
// the switch; compute_available_audiences therefore mounts overlap_basic at most once.
bool overlap_audiences_with_exclusion(const Facts& f) { return exclusion_version(f) && overlap_audiences(f); }

// The inputs most computations mount after their own: the package archive and the configuration.
const Input archive{"lumq_media_dcr", "lumq_media_dcr.tar.gz"};
// The name must match the static content node that holds the serialized configuration.
const Input config{"lm_dcr_config.json"};

// The user list of one of the audiences that `audiences` lists, for "requested_audience.json".
std::vector<Input> user_list_inputs(std::string_view audiences) {
  // The order is kept for both user lists, which differ only in the first input. Example: with the
  // ExclusionTargeting switch and only lookalike enabled, the inputs are the audiences,
  // requested_audience.json, the archive, the configuration, ingest_matching and
  // persist_lookalike_audience_users; overlap_basic is left out.
  return {{audiences},
          {"requested_audience.json"},
          archive,
          config,
          {"ingest_matching", {}, exclusion_version},
          {"persist_lookalike_audience_users", {}, lookalike},
          {"overlap_basic", {}, overlap_audiences}};
}

}  // namespace

// The list is built on the first call and the same reference is returned afterwards. Its order is
// not one of dependency: get_audiences_for_advertiser stands before compute_available_audiences,
// which it reads. For a room with retargeting alone, compute_available_audiences mounts
// overlap_basic first in a version without the ExclusionTargeting switch and last in a version
// with it; ingest_matching is not mounted there in either case, as that input needs the feature.
const std::vector<MediaInsightsGraphNode>& media_insights_computations() {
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
  return nodes;
}

}  // namespace tessel::media_insights
