/*
 * Picks the compile entry for a DCR by visiting its variant: a whole room goes by the version in
 * its type, a wrapper by the version of the compute it holds. Both paths end in a media room, from
 * which the whole data room is then built.
 */
#include "tessel/lookalike_media/engine/compile.hpp"

#include <type_traits>

#include "tessel/versioned/compile_built.hpp"

namespace tessel::lookalike_media {
namespace {

template <int V>
media::MediaRoom compile_room(const DataRoomRecord<V>& room) {
  // The call is discarded at compile time for a version outside the built set, so a build without
  // that version's entry still links.
  if constexpr (BuiltRoomVersions::contains(V)) {
    return compile_lookalike_media_data_room<V>(room);
  } else {
    versioned::refuse_unbuilt_version();
  }
}

}  // namespace

media::MediaRoom compile_dcr_to_media_room(const LookalikeMediaDcr& dcr) {
  return std::visit(
      []<class Document>(const Document& document) {
        if constexpr (std::is_same_v<Document, LookalikeMediaDcrWrapper>) {
          return versioned::compile_known_compute<media::MediaRoom, BuiltComputeVersions>(
              document.compute, versioned::unknown_compute_version, [&]<int V>(const ComputeRecord<V>& record) {
                return compile_lookalike_media_compute<V>(record, document.features, document.consumes);
              });
        } else {
          return compile_room(document);
        }
      },
      static_cast<const LookalikeMediaDcr::variant&>(dcr));
}

messages::DataRoom compile_lookalike_media_dcr(const LookalikeMediaDcr& dcr) {
  return media::whole_data_room(compile_dcr_to_media_room(dcr));
}

}  // namespace tessel::lookalike_media
