// Arbitrary bytes as a KD media DCR and as a creation input: reading must fail cleanly or give
// a document that is written, read again and written again to the same text. A DCR with a
// known compute also upgrades to v7, and the upgraded DCR is its own upgrade; a creation input
// creates a DCR of its version that reads back, or its version's create step is not built.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/error.hpp"
#include "tessel/json/error.hpp"
#include "tessel/kd_media/data_room/create.hpp"
#include "tessel/kd_media/data_room/dcr.hpp"
#include "tessel/kd_media/data_room/upgrade.hpp"

namespace kd = tessel::kd_media;

namespace {

std::string rewritten(std::string_view text) {
  return kd::serialize_kd_media_dcr_json(kd::deserialize_kd_media_dcr_json(text));
}

void check_dcr(std::string_view text) {
  kd::KdMediaDcr dcr;
  try {
    dcr = kd::deserialize_kd_media_dcr_json(text);
  } catch (const tessel::json::ReadError&) {
    return;
  }
  const std::string written = kd::serialize_kd_media_dcr_json(dcr);
  if (rewritten(written) != written) std::abort();
  const bool known = dcr.inner().compute.known.has_value();
  kd::KdMediaDcr latest;
  try {
    latest = kd::upgrade_kd_media_dcr(std::move(dcr));
  } catch (const tessel::CompileError&) {
    if (known) std::abort();
    return;
  }
  if (!known || latest.inner().compute.known->version() != kd::latest_compute_version) std::abort();
  const std::string upgraded = kd::serialize_kd_media_dcr_json(latest);
  if (kd::serialize_kd_media_dcr_json(kd::upgrade_kd_media_dcr(kd::deserialize_kd_media_dcr_json(upgraded))) !=
      upgraded) {
    std::abort();
  }
}

void check_creation_input(std::string_view text) {
  kd::CreateKdMedia input;
  try {
    input = kd::deserialize_create_kd_media_json(text);
  } catch (const tessel::json::ReadError&) {
    return;
  }
  const int version = input.version();
  kd::KdMediaDcr created;
  try {
    created = kd::create_kd_media_dcr_for_version(std::move(input));
  } catch (const tessel::CompileError&) {
    if (kd::KdMediaCreateBuiltVersions::contains(version)) std::abort();
    return;
  }
  if (created.inner().compute.known->version() != version) std::abort();
  const std::string written = kd::serialize_kd_media_dcr_json(created);
  if (rewritten(written) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_dcr(text);
  check_creation_input(text);
  return 0;
}
