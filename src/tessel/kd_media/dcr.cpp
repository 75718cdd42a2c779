/*
 * Compiles in one place the JSON codecs of the DCR and of every version's compute record and
 * creation input, along with the copying, moving and destruction of the inner record. Other units
 * see only declarations of these, and the functions at the end give them plain entry points.
 */
#include "tessel/kd_media/dcr.hpp"

#include <type_traits>

#include "tessel/json/json.hpp"
#include "tessel/kd_media/documents/compiled_documents.hpp"

// The entry points of every row's compute record and creation input, which read and write through
// the records compiled once (compiled_codecs.hpp).
#define KD_MEDIA_DOCUMENT_VERSION(version, generation, switches) TESSEL_KD_MEDIA_DOCUMENTS(, version)
#include "tessel/kd_media/document_versions.def"

// The empty first argument makes this the definition behind the extern declaration that closes
// dcr.hpp.
TESSEL_JSON_COMPILED_CODEC(, tessel::kd_media::KdMediaDcr)

namespace tessel::kd_media {

// If a compute's move could throw, the noexcept moves below would end the program instead of
// passing the exception on.
static_assert(std::is_nothrow_move_constructible_v<KdMediaComputeOrUnknown> &&
                  std::is_nothrow_move_assignable_v<KdMediaComputeOrUnknown>,
              "the record's moves are declared noexcept as its compute's are");

KdMediaDcrInner::KdMediaDcrInner(const KdMediaDcrInner&) = default;
KdMediaDcrInner::KdMediaDcrInner(KdMediaDcrInner&&) noexcept = default;
KdMediaDcrInner& KdMediaDcrInner::operator=(const KdMediaDcrInner&) = default;
KdMediaDcrInner& KdMediaDcrInner::operator=(KdMediaDcrInner&&) noexcept = default;
KdMediaDcrInner::~KdMediaDcrInner() = default;

KdMediaDcr deserialize_kd_media_dcr_json(std::string_view json) { return json::read<KdMediaDcr>(json); }

CreateKdMedia deserialize_create_kd_media_json(std::string_view json) { return json::read<CreateKdMedia>(json); }

std::string serialize_kd_media_dcr_json(const KdMediaDcr& dcr) { return json::write(dcr); }

}  // namespace tessel::kd_media
