/*
 * Holds the compiled JSON codecs and the special members of the media insights DCR, so that units
 * including dcr.hpp link to them instead of building their own. The reading and writing functions
 * are thin entries over those codecs.
 */
#include "tessel/media_insights/dcr.hpp"

#include <type_traits>

#include "tessel/json/json.hpp"
#include "tessel/media_insights/documents/compiled_documents.hpp"

// The entry points of every row's compute record and creation input, which read and write through
// the records compiled once (compiled_codecs.hpp).
#define MEDIA_INSIGHTS_DOCUMENT_VERSION(version, changes) TESSEL_MEDIA_INSIGHTS_DOCUMENTS(, version)
#include "tessel/media_insights/document_versions.def"

// The empty first argument makes this the definition behind the `extern` declaration that closes
// dcr.hpp.
TESSEL_JSON_COMPILED_CODEC(, tessel::media_insights::MediaInsightsDcr)

namespace tessel::media_insights {

// A compute whose move could throw would end in std::terminate inside the noexcept moves below, so
// such a change fails to compile instead.
static_assert(std::is_nothrow_move_constructible_v<MediaInsightsComputeOrUnknown> &&
                  std::is_nothrow_move_assignable_v<MediaInsightsComputeOrUnknown>,
              "the record's moves are declared noexcept as its compute's are");

MediaInsightsDcrInner::MediaInsightsDcrInner(const MediaInsightsDcrInner&) = default;
MediaInsightsDcrInner::MediaInsightsDcrInner(MediaInsightsDcrInner&&) noexcept = default;
MediaInsightsDcrInner& MediaInsightsDcrInner::operator=(const MediaInsightsDcrInner&) = default;
MediaInsightsDcrInner& MediaInsightsDcrInner::operator=(MediaInsightsDcrInner&&) noexcept = default;
MediaInsightsDcrInner::~MediaInsightsDcrInner() = default;

MediaInsightsDcr deserialize_media_insights_dcr_json(std::string_view json) {
  return json::read<MediaInsightsDcr>(json);
}

CreateMediaInsights deserialize_create_media_insights(std::string_view json) {
  return json::read<CreateMediaInsights>(json);
}

// Publication requests carry this text and retrieval reads it back with
// deserialize_media_insights_dcr_json, so both directions must agree; an unknown compute survives
// as null.
std::string serialize_media_insights_dcr_json(const MediaInsightsDcr& dcr) { return json::write(dcr); }

}  // namespace tessel::media_insights
