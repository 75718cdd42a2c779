#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "tessel/feature/format_type.hpp"
#include "tessel/feature/model_evaluation.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/media/compute_fields.hpp"
#include "tessel/media/fields.hpp"
#include "tessel/media_insights/document_version.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The compute part of a media insights DCR, one record per compute version v0 to v5
// ("struct MediaInsightsComputeV0" ...). Versions v0 and v1 have sixteen fields; from v2 the
// data partners are the seventeenth, written after the agencies.
namespace tessel::media_insights {

// The compute record of version V: the sixteen fields, and from v2 the data partners. It reads
// and writes through the record of those fields (media::ComputeFieldsOf) under its own name.
template <int V>
struct ComputeRecord : media::ComputeFieldsOf<has<V>(Switch::DataPartners)> {
  bool operator==(const ComputeRecord&) const = default;
};

template <int V>
inline constexpr auto compute_record_name = versioned::numbered_name<V>("MediaInsightsComputeV");

template <int V>
constexpr auto describe(json::Type<ComputeRecord<V>>) {
  return json::same_record_as<media::ComputeFieldsOf<has<V>(Switch::DataPartners)>>(compute_record_name<V>.view());
}

}  // namespace tessel::media_insights
