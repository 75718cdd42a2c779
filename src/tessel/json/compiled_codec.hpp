#pragma once

#include "tessel/json/codec.hpp"

// The three entry points of the codec of the document type T: declared with `extern` (the
// first argument) where T is read or written, so that those units leave them to the one unit
// that defines them (an empty first argument) and compiles T's reading and writing once.
#define TESSEL_JSON_COMPILED_CODEC(declaration, T)                                     \
  declaration template void tessel::json::read_value<T>(tessel::json::Reader&, T&);    \
  declaration template void tessel::json::read_text<T>(tessel::json::TextReader&, T&); \
  declaration template void tessel::json::write_value<T>(tessel::json::Writer&, const T&);
