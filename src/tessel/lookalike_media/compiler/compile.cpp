/*
 * Picks the compile entry that matches a DCR's version and returns the data room it builds. An
 * outer visit separates whole-room documents, whose type already fixes the version, from the
 * wrapper form, which is dispatched a second time on its compute version and passes its features
 * and requirements along.
 */
#include "tessel/lookalike_media/compiler/compile.hpp"

#include <type_traits>

#include "tessel/error.hpp"

namespace tessel::lookalike_media {
namespace {

template <class Built>
messages::DataRoom compile_compute(const LookalikeMediaDcrCompute& compute, const LookalikeMediaDcrWrapper& wrapper) {
  if constexpr (Built::list.empty()) {
    versioned::refuse_unbuilt_version();
  } else {
    return versioned::visit_built<Built>(compute, [&]<int V>(const LookalikeMediaDcrComputeRecord<V>& record) {
      return compile_lookalike_media_compute<V>(record, wrapper.features, wrapper.consumes);
    });
  }
}

template <int V>
messages::DataRoom compile_room(const LookalikeMediaDataRoom<V>& room) {
  // `if constexpr` discards the call for a version outside the built list, so its entry is never
  // referenced and need not link.
  if constexpr (LookalikeMediaBuiltRoomVersions::contains(V)) {
    return compile_lookalike_media_data_room<V>(room);
  } else {
    versioned::refuse_unbuilt_version();
  }
}

}  // namespace

messages::DataRoom compile_lookalike_media_dcr(const LookalikeMediaDcr& dcr) {
  return std::visit(
      []<class Document>(const Document& document) {
        if constexpr (std::is_same_v<Document, LookalikeMediaDcrWrapper>) {
          // An unknown compute leaves `known` empty, and the dereference below needs a value.
          if (!document.compute.known) {
            throw CompileError("Encountered an unknown compute version that is not known to this version of the compiler");
          }
          return compile_compute<LookalikeMediaBuiltComputeVersions>(*document.compute.known, document);
        } else {
          return compile_room(document);
        }
      },
      static_cast<const LookalikeMediaDcr::variant&>(dcr));
}

}  // namespace tessel::lookalike_media
