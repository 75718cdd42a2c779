#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/feature/requirement_flag.hpp"
#include "tessel/json/codec_entries.hpp"
#include "tessel/json/describe.hpp"
#include "tessel/lookalike_media/documents/compute.hpp"
#include "tessel/lookalike_media/documents/creation_input.hpp"
#include "tessel/lookalike_media/room/documents.hpp"

// The lookalike media DCR document: {"v0": room}, {"v1": room}, {"v2": room}, or
// {"v3": {"features": [...], "consumes": {...}, "compute": ...}}.
namespace tessel::lookalike_media {

struct LookalikeMediaDcrWrapper {
  std::vector<std::string> features;  // in stored order, repeats kept
  feature::Requirements consumes;
  LookalikeMediaDcrComputeOrUnknown compute;

  // Copied, moved and destroyed in dcr.cpp: what that does to every compute version is compiled
  // there once.
  LookalikeMediaDcrWrapper() = default;
  LookalikeMediaDcrWrapper(const LookalikeMediaDcrWrapper&);
  LookalikeMediaDcrWrapper(LookalikeMediaDcrWrapper&&) noexcept;
  LookalikeMediaDcrWrapper& operator=(const LookalikeMediaDcrWrapper&);
  LookalikeMediaDcrWrapper& operator=(LookalikeMediaDcrWrapper&&) noexcept;
  ~LookalikeMediaDcrWrapper();

  bool operator==(const LookalikeMediaDcrWrapper&) const = default;
};

constexpr auto describe(json::Type<LookalikeMediaDcrWrapper>) {
  using T = LookalikeMediaDcrWrapper;
  return json::record("LookalikeMediaDcrWrapper", json::field("features", &T::features),
                      json::field("consumes", &T::consumes), json::field("compute", &T::compute));
}

// The alternatives at the positions of the room versions hold the same types as those of
// CreateLookalikeMediaDcr.
struct LookalikeMediaDcr : std::variant<LookalikeMediaDataRoomV0, LookalikeMediaDataRoomV1, LookalikeMediaDataRoomV2,
                                        LookalikeMediaDcrWrapper> {
  using variant::variant;
};

constexpr auto describe(json::Type<LookalikeMediaDcr>) {
  return json::externally_tagged("LookalikeMediaDcr", json::newtype_variant("v0"), json::newtype_variant("v1"),
                                 json::newtype_variant("v2"), json::newtype_variant("v3"));
}

// Throw json::ReadError; only white space may follow the document. Text read from bytes
// is refused where a string is not valid UTF-8.
LookalikeMediaDcr deserialize_dcr_json(std::string_view json);
CreateLookalikeMediaDcr deserialize_create_dcr(std::string_view json);

// Compact JSON, every field written in declaration order, absent values as null.
std::string serialize_dcr_json(const LookalikeMediaDcr& dcr);

}  // namespace tessel::lookalike_media

// The document's reading and writing, compiled once (dcr.cpp) for the units that read or write a
// DCR inside another document (the requests that publish one, the answers that return one).
TESSEL_JSON_COMPILED_CODEC(extern, tessel::lookalike_media::LookalikeMediaDcr)
