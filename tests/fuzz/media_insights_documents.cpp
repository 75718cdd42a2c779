// Arbitrary bytes as a media insights DCR and as a creation input: reading must fail cleanly
// or give a document that is written, read again and written again to the same text. A DCR
// with a known compute also upgrades to v5, and the upgraded DCR is its own upgrade; a
// creation input creates a DCR of its version that reads back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/error.hpp"
#include "tessel/json/error.hpp"
#include "tessel/json/json.hpp"
#include "tessel/media_insights/data_room/dcr.hpp"
#include "tessel/media_insights/data_room/operations.hpp"
#include "tessel/media_insights/data_room/upgrade.hpp"

namespace mi = tessel::media_insights;

namespace {

std::string rewritten(std::string_view text) {
  return mi::serialize_media_insights_dcr_json(mi::deserialize_media_insights_dcr_json(text));
}

void check_dcr(std::string_view text) {
  mi::MediaInsightsDcr dcr;
  try {
    dcr = mi::deserialize_media_insights_dcr_json(text);
  } catch (const tessel::json::ReadError&) {
    return;
  }
  const std::string written = mi::serialize_media_insights_dcr_json(dcr);
  if (rewritten(written) != written) std::abort();
  const bool known = dcr.inner().compute.known.has_value();
  mi::MediaInsightsDcr latest;
  try {
    latest = mi::upgrade_media_insights_dcr(std::move(dcr));
  } catch (const tessel::CompileError&) {
    if (known) std::abort();
    return;
  }
  if (!known || latest.inner().compute.known->version() != mi::latest_compute_version) std::abort();
  const std::string upgraded = mi::serialize_media_insights_dcr_json(latest);
  if (mi::serialize_media_insights_dcr_json(
          mi::upgrade_media_insights_dcr(mi::deserialize_media_insights_dcr_json(upgraded))) != upgraded) {
    std::abort();
  }
}

void check_creation_input(std::string_view text) {
  mi::CreateMediaInsights input;
  try {
    input = mi::deserialize_create_media_insights(text);
  } catch (const tessel::json::ReadError&) {
    return;
  }
  const int version = input.version();
  const mi::MediaInsightsDcr created = mi::create_media_insights_dcr_by_version(std::move(input));
  if (created.inner().compute.known->version() != version) std::abort();
  const std::string written = mi::serialize_media_insights_dcr_json(created);
  if (rewritten(written) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_dcr(text);
  check_creation_input(text);
  return 0;
}
