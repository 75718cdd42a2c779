#pragma once

#include "tessel/data_science/engine/compiled.hpp"
#include "tessel/data_science/verification/verification.hpp"
#include "tessel/data_science/version_shape.hpp"
#include "tessel/proto/storage.hpp"

// The operations of one document version that the dispatchers call. The build defines them
// for every row of versions.def in the unit of the version's node family that compiles the
// family's engine (per_family/compiler.cpp.in), over that engine (family_engine.hpp) with the
// version's row:
//
//   #include "tessel/data_science/engine/version_compiler_definitions.hpp"
//   template struct tessel::data_science::VersionCompiler<16>;
namespace tessel::data_science {

template <int V>
struct VersionCompiler {
  static CompiledDataRoom<V> compile_data_room(const Room<V>& room);
  // The same, moving the room's nodes and participants into the context instead of copying them.
  static CompiledDataRoom<V> compile_data_room(Room<V>&& room);
  // The same, writing the length-delimited DataRoom into `data_room` as its elements are made.
  static EncodedDataRoom<V> encode_data_room(Room<V>&& room, proto::Storage& data_room);
  static CompiledCommit<V> compile_commit(const Commit<V>& commit, CompileContext<V> context);
  // Throw VerificationError.
  static void verify_commit(const messages::ConfigurationCommit& given, const Commit<V>& commit,
                            CompileContext<V> context);
  static void verify_data_room(const GivenDataRoom& given, const Room<V>& room);
};

}  // namespace tessel::data_science
