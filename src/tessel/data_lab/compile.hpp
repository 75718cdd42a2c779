#pragma once

#include <string>
#include <string_view>

#include "tessel/data_lab/documents/document.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/proto/storage.hpp"

// Compiling a data lab: the dispatch to the compiler of its compute version.
namespace tessel::data_lab {

// Refuses an `Unknown` compute part, a version this build does not compile and too many
// embeddings, then calls the version's compiler with the compute record, the feature set and
// `provides`; refuses last two enclave specifications of one id.
// Throws CompileError.
messages::DataRoom compile_data_lab_compute(const DataLabV0& data_lab);

// Reads the document (json::ReadError), compiles it and writes the DataRoom, length-delimited, into `out`.
void compile_data_lab(std::string_view json, proto::Storage& out);

}  // namespace tessel::data_lab
