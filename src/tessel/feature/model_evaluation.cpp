/*
 * Compiles the JSON codecs that the header declares extern.
 */
#include "tessel/feature/model_evaluation.hpp"

#include "tessel/json/codec.hpp"

TESSEL_JSON_COMPILED_CODEC(, tessel::feature::ModelEvaluationType)
TESSEL_JSON_COMPILED_CODEC(, tessel::feature::ModelEvaluationConfig)
