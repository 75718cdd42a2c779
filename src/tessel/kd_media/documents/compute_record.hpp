#pragma once

#include "tessel/json/describe.hpp"
#include "tessel/kd_media/document_version.hpp"
#include "tessel/media/compute_fields.hpp"
#include "tessel/media/fields.hpp"
#include "tessel/versioned/numbered_name.hpp"

// The compute part of a KD media DCR, one record per compute version v0 to v7
// ("struct KdMediaComputeV0" ...). Every version has the seventeen fields of the media
// insights compute with data partners, with the same keys, defaults and written form.
namespace tessel::kd_media {

template <int V>
struct ComputeRecord : media::ComputeFieldsWithDataPartners {
  bool operator==(const ComputeRecord&) const = default;
};

template <int V>
inline constexpr auto compute_record_name = versioned::numbered_name<V>("KdMediaComputeV");

template <int V>
constexpr auto describe(json::Type<ComputeRecord<V>>) {
  return media::record_of(compute_record_name<V>.view(), media::compute_fields<true>());
}

}  // namespace tessel::kd_media
