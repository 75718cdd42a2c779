#pragma once

#include <utility>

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

}  // namespace tessel::versioned
