#pragma once

#include "tessel/json/compiled_codec.hpp"
#include "tessel/media_insights/documents/compute.hpp"
#include "tessel/media_insights/documents/creation_input.hpp"

// The JSON reading and writing of each media insights version's compute record and creation
// input, compiled in the version's unit (per_version/compiler.cpp.in) and declared `extern`
// here for every row of versions.def (document_versions.def), so that the documents' codecs (dcr.cpp) do not compile
// them again.
#define TESSEL_MEDIA_INSIGHTS_DOCUMENTS(declaration, V)                             \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::media_insights::ComputeRecord<V>) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::media_insights::CreationInput<V>)

#define MEDIA_INSIGHTS_DOCUMENT_VERSION(version, changes) TESSEL_MEDIA_INSIGHTS_DOCUMENTS(extern, version)
#include "tessel/media_insights/document_versions.def"
