/*
 * Reads a request text into the variant that holds one body per kind, and gives that variant its
 * one destructor definition.
 */
#include "tessel/media_insights/documents/request.hpp"

#include "tessel/json/json.hpp"
#include "tessel/media_insights/documents/compiled_documents.hpp"

namespace tessel::media_insights {

MediaInsightsRequest::~MediaInsightsRequest() = default;

MediaInsightsRequest deserialize_media_insights_request(std::string_view json) {
  return json::read<MediaInsightsRequest>(json);
}

}  // namespace tessel::media_insights
