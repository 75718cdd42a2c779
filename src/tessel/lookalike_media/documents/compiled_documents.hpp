#pragma once

#include "tessel/lookalike_media/documents/compiled_codecs.hpp"
#include "tessel/lookalike_media/documents/compute.hpp"
#include "tessel/lookalike_media/documents/creation_input.hpp"

// The JSON reading and writing of every row's room and compute documents (room_versions.def,
// compute_versions.def), declared `extern` so that no other unit compiles them again: they are
// compiled in dcr.cpp (compiled_codecs.hpp).
#define LOOKALIKE_MEDIA_ROOM_VERSION(version, switches) TESSEL_LOOKALIKE_MEDIA_ROOM_DOCUMENTS(extern, version)
#include "tessel/lookalike_media/room_versions.def"
#define LOOKALIKE_MEDIA_COMPUTE_VERSION(version, room, graph, switches) \
  TESSEL_LOOKALIKE_MEDIA_COMPUTE_DOCUMENTS(extern, version)
#include "tessel/lookalike_media/compute_versions.def"
