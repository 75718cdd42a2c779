#pragma once

#include "tessel/media_insights/documents/compiled_codecs.hpp"
#include "tessel/media_insights/documents/compute.hpp"
#include "tessel/media_insights/documents/creation_input.hpp"

// The JSON reading and writing of every row's compute record and creation input
// (document_versions.def), declared `extern` so that no other unit compiles them again: they are
// compiled in dcr.cpp (compiled_codecs.hpp).
#define MEDIA_INSIGHTS_DOCUMENT_VERSION(version, changes) TESSEL_MEDIA_INSIGHTS_DOCUMENTS(extern, version)
#include "tessel/media_insights/document_versions.def"

// The form of every row's creation input is compiled (creation_record.hpp).
#define MEDIA_INSIGHTS_DOCUMENT_VERSION(version, changes)                                 \
  static_assert(tessel::media::is_one_of<tessel::media_insights::CreationFormOf<version>, \
                                         tessel::media_insights::CompiledCreationForms>,  \
                "the creation form of row " #version " is one of CompiledCreationForms (creation_record.hpp)");
#include "tessel/media_insights/document_versions.def"
