#pragma once

#include "tessel/data_science/shared/compiled.hpp"
#include "tessel/data_science/shared/verification.hpp"
#include "tessel/versioned/built_versions.hpp"

// The operations of one document version that the dispatchers call. A version's folder
// defines them by instantiating the engine over its traits (version_traits.hpp):
//
//   // v4/compiler.cpp
//   #include "tessel/data_science/shared/engine/version_compiler.hpp"
//   #include "tessel/data_science/v4/traits.hpp"
//   template struct tessel::data_science::VersionCompiler<4>;
//
// and adds the version to `BuiltVersions` below.
namespace tessel::data_science {

template <int V>
struct VersionCompiler {
  static CompiledDataRoom<V> compile_data_room(const Room<V>& room);
  // The same, moving the room's nodes and participants into the context instead of copying them.
  static CompiledDataRoom<V> compile_data_room(Room<V>&& room);
  static CompiledCommit<V> compile_commit(const Commit<V>& commit, CompileContext<V> context);
  // Throw VerificationError.
  static void verify_commit(const messages::ConfigurationCommit& given, const Commit<V>& commit,
                            CompileContext<V> context);
  static void verify_data_room(const LowLevelDataRoom& given, const Room<V>& room);
};

// The versions whose compiler this build links. The dispatchers refuse the others with
// "not available in this build".
using BuiltVersions = versioned::BuiltVersions<4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16>;

}  // namespace tessel::data_science
