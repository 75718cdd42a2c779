#pragma once

#include "tessel/data_science/shared/room.hpp"
#include "tessel/json/codec.hpp"

// The JSON reading and writing of version V's room and commit, compiled in the version's
// own unit (generated from per_version/documents.cpp.in) so that the versions build in
// parallel. The envelopes' file declares them for every version with `extern`; the
// version's unit defines them with an empty first argument.
#define TESSEL_DATA_SCIENCE_DOCUMENTS(declaration, V)                                                                \
  declaration template void tessel::json::read_value<tessel::data_science::Room<V>>(tessel::json::Reader&,           \
                                                                                    tessel::data_science::Room<V>&); \
  declaration template void tessel::json::read_text<tessel::data_science::Room<V>>(tessel::json::TextReader&,        \
                                                                                   tessel::data_science::Room<V>&);  \
  declaration template void tessel::json::read_text<tessel::data_science::Commit<V>>(                                \
      tessel::json::TextReader&, tessel::data_science::Commit<V>&);                                                  \
  declaration template void tessel::json::write_value<tessel::data_science::Room<V>>(                                \
      tessel::json::Writer&, const tessel::data_science::Room<V>&);                                                  \
  declaration template void tessel::json::read_value<tessel::data_science::Commit<V>>(                               \
      tessel::json::Reader&, tessel::data_science::Commit<V>&);                                                      \
  declaration template void tessel::json::write_value<tessel::data_science::Commit<V>>(                              \
      tessel::json::Writer&, const tessel::data_science::Commit<V>&);
