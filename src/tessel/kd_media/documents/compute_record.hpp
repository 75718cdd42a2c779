#pragma once

#include "tessel/json/describe.hpp"
#include "tessel/kd_media/document_version.hpp"
#include "tessel/media/compute_fields.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The compute part of a KD media DCR, one record per compute version v0 to v7
// ("struct KdMediaComputeV0" ...). Every version has the seventeen fields of the media
// insights compute with data partners, with the same keys, defaults and written form: each reads
// and writes through that record (media::ComputeFieldsWithDataPartners) under its own name.
namespace tessel::kd_media {

template <int V>
struct ComputeRecord : media::ComputeFieldsWithDataPartners {
  bool operator==(const ComputeRecord&) const = default;
};

template <int V>
inline constexpr auto compute_record_name = versioned::numbered_name<V>("KdMediaComputeV");

template <int V>
constexpr auto describe(json::Type<ComputeRecord<V>>) {
  return json::same_record_as<media::ComputeFieldsWithDataPartners>(compute_record_name<V>.view());
}

}  // namespace tessel::kd_media
