#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/feature/requirement_expression.hpp"
#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/kd_media/documents/compute.hpp"
#include "tessel/kd_media/documents/creation_input.hpp"

// The KD media DCR document: {"v0": {"features": [...], "consumes": {...}, "compute": ...}}.
namespace tessel::kd_media {

struct KdMediaDcrInner {
  std::vector<std::string> features;  // in stored order, repeats kept
  feature::ConsumerRequirements consumes;
  KdMediaComputeOrUnknown compute;

  // Copied, moved and destroyed in dcr.cpp: what that does to every compute version is compiled
  // there once.
  KdMediaDcrInner() = default;
  KdMediaDcrInner(const KdMediaDcrInner&);
  KdMediaDcrInner(KdMediaDcrInner&&) noexcept;
  KdMediaDcrInner& operator=(const KdMediaDcrInner&);
  KdMediaDcrInner& operator=(KdMediaDcrInner&&) noexcept;
  ~KdMediaDcrInner();

  bool operator==(const KdMediaDcrInner&) const = default;
};

constexpr auto describe(json::Type<KdMediaDcrInner>) {
  using T = KdMediaDcrInner;
  return json::record("KdMediaDcrInner", json::field("features", &T::features), json::field("consumes", &T::consumes),
                      json::field("compute", &T::compute));
}

// The document's one version, "v0", which holds the inner record.
struct KdMediaDcr : std::variant<KdMediaDcrInner> {
  using variant::variant;

  KdMediaDcrInner& inner() { return std::get<0>(*this); }
  const KdMediaDcrInner& inner() const { return std::get<0>(*this); }
};

constexpr auto describe(json::Type<KdMediaDcr>) {
  return json::externally_tagged("KdMediaDcr", json::newtype_variant("v0"));
}

// Throw json::ReadError; only white space may follow the document.
KdMediaDcr deserialize_kd_media_dcr_json(std::string_view json);
CreateKdMedia deserialize_create_kd_media_json(std::string_view json);

// Compact JSON, every field written in declaration order, absent values as null.
std::string serialize_kd_media_dcr_json(const KdMediaDcr& dcr);

}  // namespace tessel::kd_media

// The document's reading and writing, compiled once (dcr.cpp) for the units that read or write a
// DCR inside another document (the requests that publish one, the answers that return one).
TESSEL_JSON_COMPILED_CODEC(extern, tessel::kd_media::KdMediaDcr)
