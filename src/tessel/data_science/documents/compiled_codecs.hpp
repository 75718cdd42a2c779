#pragma once

#include "tessel/data_science/documents/room.hpp"
#include "tessel/json/compiled_codec.hpp"

// The JSON reading and writing of the data science documents, each compiled in one unit so
// that no other unit compiles it again: a version's room and commit in its node family's unit
// (per_family/documents.cpp.in), over the records they read and write through: the configuration
// of the version's shape in the shape's unit (per_shape/documents.cpp.in) and the commit of its
// node family in the family's, with the family's nodes and commit kinds; participants and the
// node kinds that several node families have in documents.cpp (the enclave specifications, which
// the other families read too, in feature/enclave_specification.cpp).
// Each of those units defines its own with an empty first argument and declares `extern` those
// it reads; compiled_documents.hpp declares them all, for what reads any version.
#define TESSEL_DATA_SCIENCE_DOCUMENTS(declaration, V)                    \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::Room<V>) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::Commit<V>)

// What the documents of node family F share: its nodes (and their lists), its commit kinds and
// the record of its commits.
#define TESSEL_DATA_SCIENCE_FAMILY_DOCUMENTS(declaration, F)                          \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::Node<F>)              \
  TESSEL_JSON_COMPILED_CODEC(declaration, std::vector<tessel::data_science::Node<F>>) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::CommitKind<F>)        \
  TESSEL_JSON_COMPILED_RECORD(declaration, tessel::data_science::FamilyCommit<F>)

// What the documents of one shape share: the record of its configuration, `Configuration`
// (ShapeConfiguration, configuration.hpp).
#define TESSEL_DATA_SCIENCE_SHAPE_DOCUMENTS(declaration, Configuration) \
  TESSEL_JSON_COMPILED_RECORD(declaration, Configuration)

// What the documents of every version share.
#define TESSEL_DATA_SCIENCE_SHARED_DOCUMENTS(declaration)                    \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::Participant) \
  TESSEL_JSON_COMPILED_CODEC(declaration, std::vector<tessel::data_science::Participant>)

// The nodes that more than one node family has (nodes/node.hpp), compiled in documents.cpp
// rather than in the unit of each family that reads them.
#define TESSEL_DATA_SCIENCE_SHARED_NODE_DOCUMENTS(declaration)                                \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::LeafNodeV2)                   \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::SqlComputationNode)           \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::SqliteComputationNode)        \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::ScriptingComputationNode)     \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::SyntheticDataComputationNode) \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::S3SinkComputationNode)        \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::MatchingComputationNode)      \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::PostComputationNode)          \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::PreviewComputationNode)       \
  TESSEL_JSON_COMPILED_CODEC(declaration, tessel::data_science::DatasetSinkComputationNode)

TESSEL_DATA_SCIENCE_SHARED_DOCUMENTS(extern)
TESSEL_DATA_SCIENCE_SHARED_NODE_DOCUMENTS(extern)
