#pragma once

#include <type_traits>
#include <utility>
#include <variant>

#include "tessel/error.hpp"

// The upgrade of a versioned document to its latest version, one version step at a time.
namespace tessel::versioned {

// `document` brought to `Document<Latest>`; `step` takes a `Document<N>` and gives the
// `Document<N + 1>` of the same content.
template <int Latest, template <int> class Document, int V, class Step>
Document<Latest> upgrade_to_latest(Document<V> document, const Step& step) {
  if constexpr (V == Latest) {
    return document;
  } else {
    return upgrade_to_latest<Latest, Document>(step(std::move(document)), step);
  }
}

// A DCR whose known compute (a Versions choice of `Record<N>`) is brought to `Record<Latest>`
// by `step`; an unknown compute is refused with a CompileError.
template <int Latest, template <int> class Record, class Dcr, class Step>
Dcr upgrade_known_compute(Dcr dcr, const Step& step) {
  auto& compute = dcr.inner().compute.known;
  if (!compute) throw CompileError("Cannot convert an unknown compute payload to a next version");
  using Compute = std::remove_reference_t<decltype(*compute)>;
  compute =
      std::visit([&](auto& record) { return Compute(upgrade_to_latest<Latest, Record>(std::move(record), step)); },
                 static_cast<typename Compute::Base&>(*compute));
  return dcr;
}

}  // namespace tessel::versioned
