#pragma once

#include "tessel/json/compiled_codec.hpp"
#include "tessel/lookalike_media/documents/compute_record.hpp"
#include "tessel/lookalike_media/documents/creation_record.hpp"
#include "tessel/lookalike_media/room/documents.hpp"

// The entry points of the JSON reading and writing of each lookalike media room version and of
// each compute version's record and creation input, compiled for every row in dcr.cpp, which
// defines them with an empty first argument; compiled_documents.hpp declares them all `extern`,
// for what reads any version. They read and write through the record forms compiled
// once (record_forms.cpp).
#define TESSEL_LOOKALIKE_MEDIA_ROOM_DOCUMENTS(declaration, V) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::lookalike_media::DataRoomRecord<V>)
#define TESSEL_LOOKALIKE_MEDIA_COMPUTE_DOCUMENTS(declaration, V)                     \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::lookalike_media::ComputeRecord<V>) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::lookalike_media::CreationInput<V>)
