#pragma once

#include "tessel/kd_media/documents/compiled_codecs.hpp"
#include "tessel/kd_media/documents/compute.hpp"
#include "tessel/kd_media/documents/creation_input.hpp"

// The JSON reading and writing of every row's compute record and creation input
// (document_versions.def), declared `extern` so that no other unit compiles them again: they are
// compiled in dcr.cpp (compiled_codecs.hpp).
#define KD_MEDIA_DOCUMENT_VERSION(version, generation, switches) TESSEL_KD_MEDIA_DOCUMENTS(extern, version)
#include "tessel/kd_media/document_versions.def"

// The form of every row's creation input is compiled (creation_record.hpp).
#define KD_MEDIA_DOCUMENT_VERSION(version, generation, switches)                                                    \
  static_assert(                                                                                                    \
      tessel::media::is_one_of<tessel::kd_media::CreationFormOf<version>, tessel::kd_media::CompiledCreationForms>, \
      "the creation form of row " #version " is one of CompiledCreationForms (creation_record.hpp)");
#include "tessel/kd_media/document_versions.def"
