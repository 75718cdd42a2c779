#pragma once

#include "tessel/data_science/documents/compiled_codecs.hpp"
#include "tessel/data_science/version_shapes.hpp"

// The JSON reading and writing of every row's documents (version_shapes.def), declared `extern`
// for what reads any version: each is compiled in its version's, its shape's or its node family's
// unit (compiled_codecs.hpp).
#define DATA_SCIENCE_VERSION_SHAPE(version, family, keys) \
  TESSEL_DATA_SCIENCE_DOCUMENTS(extern, version)          \
  TESSEL_DATA_SCIENCE_FAMILY_DOCUMENTS(extern, family)    \
  TESSEL_DATA_SCIENCE_SHAPE_DOCUMENTS(extern, tessel::data_science::ConfigurationShape<version>)
#include "tessel/data_science/version_shapes.def"
