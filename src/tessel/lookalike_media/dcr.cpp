/*
 * Gives the DCR documents their compiled JSON codecs, defines the wrapper's copy, move and
 * destruction, and offers the functions that parse and write a DCR as text. The version lists
 * expand to one set of codec entries per row, and the functions at the end only select the type to
 * read or write.
 */
#include "tessel/lookalike_media/dcr.hpp"

#include <type_traits>

#include "tessel/json/json.hpp"
#include "tessel/lookalike_media/documents/compiled_documents.hpp"

// The entry points of every row's room and compute documents, which read and write through the
// record forms compiled once (record_forms.cpp).
#define LOOKALIKE_MEDIA_ROOM_VERSION(version, switches) TESSEL_LOOKALIKE_MEDIA_ROOM_DOCUMENTS(, version)
#include "tessel/lookalike_media/room_versions.def"
#define LOOKALIKE_MEDIA_COMPUTE_VERSION(version, room, graph, switches) \
  TESSEL_LOOKALIKE_MEDIA_COMPUTE_DOCUMENTS(, version)
#include "tessel/lookalike_media/compute_versions.def"

// The empty first argument makes this the definition behind the `extern` line in dcr.hpp; units
// relying on that line need it to link.
TESSEL_JSON_COMPILED_CODEC(, tessel::lookalike_media::LookalikeMediaDcr)

namespace tessel::lookalike_media {

// If a compute's move could throw, the wrapper's noexcept moves below would end in std::terminate.
static_assert(std::is_nothrow_move_constructible_v<LookalikeMediaDcrComputeOrUnknown> &&
                  std::is_nothrow_move_assignable_v<LookalikeMediaDcrComputeOrUnknown>,
              "the record's moves are declared noexcept as its compute's are");

LookalikeMediaDcrWrapper::LookalikeMediaDcrWrapper(const LookalikeMediaDcrWrapper&) = default;
LookalikeMediaDcrWrapper::LookalikeMediaDcrWrapper(LookalikeMediaDcrWrapper&&) noexcept = default;
LookalikeMediaDcrWrapper& LookalikeMediaDcrWrapper::operator=(const LookalikeMediaDcrWrapper&) = default;
LookalikeMediaDcrWrapper& LookalikeMediaDcrWrapper::operator=(LookalikeMediaDcrWrapper&&) noexcept = default;
LookalikeMediaDcrWrapper::~LookalikeMediaDcrWrapper() = default;

LookalikeMediaDcr deserialize_dcr_json(std::string_view json) { return json::read<LookalikeMediaDcr>(json); }

// Yields a creation input, which create_lookalike_media_dcr must still turn into a DCR.
CreateLookalikeMediaDcr deserialize_create_dcr(std::string_view json) {
  return json::read<CreateLookalikeMediaDcr>(json);
}

std::string serialize_dcr_json(const LookalikeMediaDcr& dcr) { return json::write(dcr); }

}  // namespace tessel::lookalike_media
