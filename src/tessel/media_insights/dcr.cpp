#include "tessel/media_insights/dcr.hpp"

#include "tessel/json/json.hpp"
#include "tessel/media_insights/documents/compiled_documents.hpp"

namespace tessel::media_insights {

MediaInsightsDcrInner::~MediaInsightsDcrInner() = default;

MediaInsightsDcr deserialize_media_insights_dcr_json(std::string_view json) {
  return json::read<MediaInsightsDcr>(json);
}

CreateMediaInsights deserialize_create_media_insights(std::string_view json) {
  return json::read<CreateMediaInsights>(json);
}

std::string serialize_media_insights_dcr_json(const MediaInsightsDcr& dcr) { return json::write(dcr); }

}  // namespace tessel::media_insights
