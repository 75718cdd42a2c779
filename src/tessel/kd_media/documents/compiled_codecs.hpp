#pragma once

#include "tessel/json/compiled_codec.hpp"
#include "tessel/kd_media/documents/compute_record.hpp"
#include "tessel/kd_media/documents/creation_record.hpp"

// The entry points of the JSON reading and writing of each KD media version's compute record and
// creation input, compiled for every row in dcr.cpp, which defines them with an empty first
// argument; compiled_documents.hpp declares them all `extern`, for what reads any version. They
// read and write through the records compiled once: the compute fields of every
// media family (media/compute_fields.cpp) and the creation forms (creation_forms.cpp).
#define TESSEL_KD_MEDIA_DOCUMENTS(declaration, V)                             \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::kd_media::ComputeRecord<V>) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::kd_media::CreationInput<V>)
