#pragma once

#include "tessel/json/codec.hpp"
#include "tessel/json/codec_entries.hpp"

// TESSEL_JSON_COMPILED_CODEC (codec_entries.hpp) with the codec's definitions, for the headers
// whose units both declare and define the entry points of their document types.
