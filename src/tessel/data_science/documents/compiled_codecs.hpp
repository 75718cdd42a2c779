#pragma once

#include "tessel/data_science/documents/room.hpp"
#include "tessel/json/compiled_codec.hpp"

// The JSON reading and writing of the data science documents, each compiled in one unit so
// that no other unit compiles it again: a version's room and commit in the version's unit
// (per_version/version.cpp.in), the nodes and commit kinds of a node family in the family's
// (per_family/documents.cpp.in), participants in documents.cpp (the enclave specifications, which
// the other families read too, in feature/enclave_specification.cpp).
// Each of those units defines its own with an empty first argument and declares `extern` those
// of the rows it reads; compiled_documents.hpp declares them all, for what reads any version.
#define TESSEL_DATA_SCIENCE_DOCUMENTS(declaration, V)                    \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::Room<V>) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::Commit<V>)

// What the documents of node family F share: its nodes (and their lists) and its commit kinds.
#define TESSEL_DATA_SCIENCE_FAMILY_DOCUMENTS(declaration, F)                          \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::Node<F>)              \
  TESSEL_JSON_COMPILED_CODEC(declaration, std::vector<tessel::data_science::Node<F>>) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::CommitKind<F>)

// What the documents of every version share.
#define TESSEL_DATA_SCIENCE_SHARED_DOCUMENTS(declaration)                    \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::Participant) \
  TESSEL_JSON_COMPILED_CODEC(declaration, std::vector<tessel::data_science::Participant>)

TESSEL_DATA_SCIENCE_SHARED_DOCUMENTS(extern)
