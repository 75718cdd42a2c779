#pragma once

#include <vector>

#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"

namespace tessel::feature {

// An evaluation metric of a media DCR's model.
enum class ModelEvaluationType { RocCurve, DistanceToEmbedding, Jaccard };

constexpr auto describe(json::Type<ModelEvaluationType>) {
  return json::unit_enum("ModelEvaluationType", "ROC_CURVE", "DISTANCE_TO_EMBEDDING", "JACCARD");
}

// The metrics computed before and after the scope merge. The media insights, lookalike
// media and KD media families each hold this record (as the optional "modelEvaluation"
// of their compute records); it has the same name and behaviour in all three.
struct ModelEvaluationConfig {
  std::vector<ModelEvaluationType> pre_scope_merge;
  std::vector<ModelEvaluationType> post_scope_merge;

  bool operator==(const ModelEvaluationConfig&) const = default;
};

constexpr auto describe(json::Type<ModelEvaluationConfig>) {
  using T = ModelEvaluationConfig;
  return json::record("ModelEvaluationConfig", json::field("preScopeMerge", &T::pre_scope_merge),
                      json::field("postScopeMerge", &T::post_scope_merge));
}

}  // namespace tessel::feature

// Read and written by many units, compiled once (model_evaluation.cpp).
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::ModelEvaluationType)
TESSEL_JSON_COMPILED_CODEC(extern, tessel::feature::ModelEvaluationConfig)
