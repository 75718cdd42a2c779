#pragma once

#include "tessel/json/compiled_codec.hpp"
#include "tessel/kd_media/documents/compute.hpp"
#include "tessel/kd_media/documents/creation_input.hpp"

// The JSON reading and writing of each KD media version's compute record and creation input,
// compiled in the version's unit (per_version/compiler.cpp.in) and declared `extern` here for
// every row of versions.def (document_versions.def), so that the documents' codecs (dcr.cpp) do not compile them again.
#define TESSEL_KD_MEDIA_DOCUMENTS(declaration, V)                             \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::kd_media::ComputeRecord<V>) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::kd_media::CreationInput<V>)

#define KD_MEDIA_DOCUMENT_VERSION(version, generation, switches) TESSEL_KD_MEDIA_DOCUMENTS(extern, version)
#include "tessel/kd_media/document_versions.def"
