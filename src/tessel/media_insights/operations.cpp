/*
 * Chains the JSON readers, the create step and the compile step into operations that go from text
 * to result. A creation input is read, created at its own version and written back as DCR text;
 * the other text operations first read a DCR, then compile it or take out its features or
 * requirements.
 */
#include "tessel/media_insights/operations.hpp"

#include <utility>
#include <variant>

#include "tessel/json/json.hpp"
#include "tessel/media/room_frame.hpp"
#include "tessel/media_insights/engine/compile.hpp"
#include "tessel/media_insights/engine/create.hpp"

namespace tessel::media_insights {

MediaInsightsDcr create_media_insights_dcr_by_version(CreateMediaInsights input) {
  return std::visit([]<int V>(CreationInput<V>& version_input) { return create_dcr_at<V>(std::move(version_input)); },
                    static_cast<CreateMediaInsights::Base&>(input));
}

std::string create_media_insights_dcr(std::string_view json) {
  return serialize_media_insights_dcr_json(
      create_media_insights_dcr_by_version(deserialize_create_media_insights(json)));
}

// Reading and compiling finish before the encoder is called, so an error in either leaves `out`
// untouched.
void compile_media_insights_dcr(std::string_view json, proto::Storage& out) {
  media::encode_media_room(compile_dcr_to_media_room(deserialize_media_insights_dcr_json(json)), out);
}

std::vector<std::string> get_media_insights_dcr_features(std::string_view json) {
  return std::move(deserialize_media_insights_dcr_json(json).inner().features);
}

feature::ConsumerRequirements get_dcr_consumer_requirements(const MediaInsightsDcr& dcr) {
  return dcr.inner().consumes;
}

std::string get_media_insights_data_room_requirements(std::string_view json) {
  return json::write(get_dcr_consumer_requirements(deserialize_media_insights_dcr_json(json)));
}

}  // namespace tessel::media_insights
