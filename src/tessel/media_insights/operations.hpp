#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/media_insights/dcr.hpp"
#include "tessel/proto/storage.hpp"

// The operations on media insights DCR texts behind the module functions. Each throws the
// JSON reader's error for a text that does not read, and CompileError for what follows.
namespace tessel::media_insights {

// The create step of the input's version.
MediaInsightsDcr create_media_insights_dcr_by_version(CreateMediaInsights input);

// The JSON text of the DCR created from the creation input `json`.
std::string create_media_insights_dcr(std::string_view json);

// Writes the compiled data room, length-delimited, into `out`.
void compile_media_insights_dcr(std::string_view json, proto::Storage& out);

// The features as stored; the compute is not looked at.
std::vector<std::string> get_media_insights_dcr_features(std::string_view json);

// What the DCR requires of a data lab, a copy of its "consumes"; the compute is not looked at.
feature::ConsumerRequirements get_dcr_consumer_requirements(const MediaInsightsDcr& dcr);

// The compact JSON text of the DCR's consumer requirements.
std::string get_media_insights_data_room_requirements(std::string_view json);

}  // namespace tessel::media_insights
