// Arbitrary bytes as a media insights DCR and as a creation input (media_dcr_checks.hpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "media_dcr_checks.hpp"
#include "tessel/media_insights/dcr.hpp"
#include "tessel/media_insights/operations.hpp"
#include "tessel/media_insights/upgrade.hpp"

namespace {

namespace mi = tessel::media_insights;

// Supplies the media insights operations under the member names that the shared DCR checks expect.
// The entry point runs the DCR check and then the creation check on the same bytes, each ending on
// its own when the text does not read.
struct MediaInsights {
  using Dcr = mi::MediaInsightsDcr;
  using Create = mi::CreateMediaInsights;
  static constexpr int latest = mi::latest_compute_version;
  static Dcr read(std::string_view text) { return mi::deserialize_media_insights_dcr_json(text); }
  static std::string write(const Dcr& dcr) { return mi::serialize_media_insights_dcr_json(dcr); }
  static Dcr upgrade(Dcr dcr) { return mi::upgrade_media_insights_dcr(std::move(dcr)); }
  static Create read_create(std::string_view text) { return mi::deserialize_create_media_insights(text); }
  static Dcr create(Create input) { return mi::create_media_insights_dcr_by_version(std::move(input)); }
  // Holds for every version, so a CompileError from create on an input that has read aborts the
  // run, with no version exempt.
  static bool create_built(int) { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tessel::fuzz::check_media_dcr<MediaInsights>(text);
  tessel::fuzz::check_media_creation_input<MediaInsights>(text);
  return 0;
}
