#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/media_insights/documents/compute.hpp"
#include "tessel/media_insights/documents/creation_input.hpp"

// The media insights DCR document: {"v0": {"features": [...], "consumes": {...}, "compute": ...}}.
namespace tessel::media_insights {

struct MediaInsightsDcrInner {
  std::vector<std::string> features;  // in stored order, repeats kept
  feature::ConsumerRequirements consumes;
  MediaInsightsComputeOrUnknown compute;

  // Copied, moved and destroyed in dcr.cpp: what that does to every compute version is compiled
  // there once.
  MediaInsightsDcrInner() = default;
  MediaInsightsDcrInner(const MediaInsightsDcrInner&);
  MediaInsightsDcrInner(MediaInsightsDcrInner&&) noexcept;
  MediaInsightsDcrInner& operator=(const MediaInsightsDcrInner&);
  MediaInsightsDcrInner& operator=(MediaInsightsDcrInner&&) noexcept;
  ~MediaInsightsDcrInner();

  bool operator==(const MediaInsightsDcrInner&) const = default;
};

constexpr auto describe(json::Type<MediaInsightsDcrInner>) {
  using T = MediaInsightsDcrInner;
  return json::record("MediaInsightsDcrInner", json::field("features", &T::features),
                      json::field("consumes", &T::consumes), json::field("compute", &T::compute));
}

// The document's one version, "v0", which holds the inner record.
struct MediaInsightsDcr : std::variant<MediaInsightsDcrInner> {
  using variant::variant;

  MediaInsightsDcrInner& inner() { return std::get<0>(*this); }
  const MediaInsightsDcrInner& inner() const { return std::get<0>(*this); }
};

constexpr auto describe(json::Type<MediaInsightsDcr>) {
  return json::externally_tagged("MediaInsightsDcr", json::newtype_variant("v0"));
}

// Throw json::ReadError; only white space may follow the document.
MediaInsightsDcr deserialize_media_insights_dcr_json(std::string_view json);
CreateMediaInsights deserialize_create_media_insights(std::string_view json);

// Compact JSON, every field written in declaration order, absent values as null.
std::string serialize_media_insights_dcr_json(const MediaInsightsDcr& dcr);

}  // namespace tessel::media_insights

// The document's reading and writing, compiled once (dcr.cpp) for the units that read or write a
// DCR inside another document (the requests that publish one, the answers that return one).
TESSEL_JSON_COMPILED_CODEC(extern, tessel::media_insights::MediaInsightsDcr)
