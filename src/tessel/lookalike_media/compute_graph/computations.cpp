#include "tessel/lookalike_media/compute_graph/computations.hpp"

#include <string>

#include "tessel/feature/features.hpp"
#include "tessel/feature/media_features.hpp"

namespace tessel::lookalike_media {
namespace {

using media::NodeInput;

bool model_quality(const std::vector<std::string>& features) {
  return feature::has_feature(features, feature::enable_model_performance_evaluation_feature);
}

// Every computation mounts the configuration file last, and all but the views, which read JSON
// files alone, the package archive before it.
const NodeInput package{"lumq_media_dcr", "lumq_media_dcr.tar.gz"};
const NodeInput config{"lm_dcr_config.json"};

}  // namespace

const std::vector<media::GraphNode>& lookalike_media_compute_computations() {
  static const std::vector<media::GraphNode> nodes{
      {"compute_relevant_users",
       "compute_relevant_users_script",
       {{"ingest_embeddings"}, {"ingest_segments"}, package, config}},
      {"overlap_basic",
       "overlap_basic_script",
       {{"ingest_matching"}, {"ingest_audiences"}, {"compute_relevant_users"}, package, config}},
      {"consentless_overlap_insights",
       "consentless_overlap_insights_script",
       {{"compute_relevant_users"},
        {"ingest_audiences"},
        {"ingest_matching"},
        {"ingest_demographics"},
        {"ingest_segments"},
        package,
        config}},
      {"prepare_training_data",
       "prepare_training_data_script",
       {{"ingest_demographics"},
        {"ingest_segments"},
        {"ingest_embeddings"},
        {"compute_relevant_users"},
        {"ingest_matching"},
        {"overlap_basic"},
        package,
        config}},
      {"score_users", "score_users_script", {{"prepare_training_data"}, package, config}, nullptr, "run.py", true},
      {"create_activated_audiences",
       "create_activated_audiences_script",
       {{"activated_audiences.json"}, {"score_users"}, package, config},
       nullptr,
       "run.py",
       true},
      {"get_lookalike_audience",
       "get_lookalike_audience_script",
       {{"activated_audiences.json"}, {"requested_audience.json"}, {"create_activated_audiences"}, package, config},
       nullptr,
       "run.py",
       true,
       {},
       "requested_audience.json"},
      {"modelled_audience_insights",
       "modelled_audience_insights_script",
       {{"create_activated_audiences"},
        {"ingest_segments"},
        {"ingest_demographics"},
        {"compute_relevant_users"},
        package,
        config}},
      {"modelled_audience_insights_view",
       "modelled_audience_insights_view_script",
       {{"modelled_audience_insights"}, {"activated_audiences.json"}, config},
       nullptr,
       "run.py",
       true},
      {"view_activated_audiences",
       "view_activated_audiences_script",
       {{"activated_audiences.json"}, config},
       nullptr,
       "run.py",
       true},
      {"view_published_activated_audiences",
       "view_published_activated_audiences_script",
       {{"activated_audiences.json"}, config},
       nullptr,
       "view.py",
       true},
      {"compute_audience_sizes",
       "compute_audience_sizes_script",
       {{"score_users"}, package, config},
       nullptr,
       "run.py",
       true},
      {"retrieve_model_quality_report",
       "retrieve_model_quality_report_script",
       {{"score_users"}, package, config},
       model_quality,
       "run.py",
       true},
  };
  return nodes;
}

}  // namespace tessel::lookalike_media
