#pragma once

#include "tessel/json/compiled_codec.hpp"
#include "tessel/lookalike_media/documents/compute.hpp"
#include "tessel/lookalike_media/documents/creation_input.hpp"
#include "tessel/lookalike_media/room/documents.hpp"

// The JSON reading and writing of each lookalike media room version and of each compute
// version's record and creation input, compiled in the version's unit (per_version/) and
// declared `extern` here for every row of versions.def (room_versions.def, compute_versions.def), so that the
// documents' codecs (dcr.cpp) do not compile them again.
#define TESSEL_LOOKALIKE_MEDIA_ROOM_DOCUMENTS(declaration, V) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::lookalike_media::DataRoomRecord<V>)
#define TESSEL_LOOKALIKE_MEDIA_COMPUTE_DOCUMENTS(declaration, V)                     \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::lookalike_media::ComputeRecord<V>) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::lookalike_media::CreationInput<V>)

#define LOOKALIKE_MEDIA_ROOM_VERSION(version, switches) TESSEL_LOOKALIKE_MEDIA_ROOM_DOCUMENTS(extern, version)
#include "tessel/lookalike_media/room_versions.def"
#define LOOKALIKE_MEDIA_COMPUTE_VERSION(version, room, graph, switches) \
  TESSEL_LOOKALIKE_MEDIA_COMPUTE_DOCUMENTS(extern, version)
#include "tessel/lookalike_media/compute_versions.def"
