// Arbitrary bytes as a KD media DCR and as a creation input (media_dcr_checks.hpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "media_dcr_checks.hpp"
#include "tessel/kd_media/dcr.hpp"
#include "tessel/kd_media/engine/create.hpp"
#include "tessel/kd_media/upgrade.hpp"

namespace {

namespace kd = tessel::kd_media;

// Binds the KD media operations to the names that the shared DCR checks call, so that those
// templates can run on this family. The entry point gives the same bytes to both checks, and text
// that does not read as a DCR is still tried as a creation input.
struct KdMedia {
  using Dcr = kd::KdMediaDcr;
  using Create = kd::CreateKdMedia;
  static constexpr int latest = kd::latest_compute_version;
  static Dcr read(std::string_view text) { return kd::deserialize_kd_media_dcr_json(text); }
  static std::string write(const Dcr& dcr) { return kd::serialize_kd_media_dcr_json(dcr); }
  static Dcr upgrade(Dcr dcr) { return kd::upgrade_kd_media_dcr(std::move(dcr)); }
  static Create read_create(std::string_view text) { return kd::deserialize_create_kd_media_json(text); }
  static Dcr create(Create input) { return kd::create_kd_media_dcr_for_version(std::move(input)); }
  // Decides whether a CompileError from create is tolerated: the check aborts on one when this is
  // true for the input's version.
  static bool create_built(int version) { return kd::CreateBuiltVersions::contains(version); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tessel::fuzz::check_media_dcr<KdMedia>(text);
  tessel::fuzz::check_media_creation_input<KdMedia>(text);
  return 0;
}
