#pragma once

#include <utility>

#include "tessel/data_science/engine/version_compiler.hpp"
#include "tessel/data_science/engine/version_engine.hpp"

// The definitions of VersionCompiler<V> over the engine of its node family: included by the
// unit of each node family that instantiates the engine and every version's compilers over it
// (per_family/compiler.cpp.in).
namespace tessel::data_science {

template <int V>
CompiledDataRoom<V> VersionCompiler<V>::compile_data_room(const Room<V>& room) {
  return engine::compile_data_room<FamilyCompiler<node_family_of<V>>, V>(room);
}

template <int V>
CompiledDataRoom<V> VersionCompiler<V>::compile_data_room(Room<V>&& room) {
  return engine::compile_data_room<FamilyCompiler<node_family_of<V>>, V>(std::move(room));
}

template <int V>
EncodedDataRoom<V> VersionCompiler<V>::encode_data_room(Room<V>&& room, proto::Storage& data_room) {
  return engine::encode_data_room<FamilyCompiler<node_family_of<V>>, V>(std::move(room), data_room);
}

template <int V>
CompiledCommit<V> VersionCompiler<V>::compile_commit(const Commit<V>& commit, CompileContext<V> context) {
  return engine::compile_commit<FamilyCompiler<node_family_of<V>>, V>(commit, std::move(context));
}

template <int V>
void VersionCompiler<V>::verify_commit(const messages::ConfigurationCommit& given, const Commit<V>& commit,
                                       CompileContext<V> context) {
  engine::verify_commit<FamilyCompiler<node_family_of<V>>, V>(given, commit, std::move(context));
}

template <int V>
void VersionCompiler<V>::verify_data_room(const GivenDataRoom& given, const Room<V>& room) {
  engine::verify_data_room<FamilyCompiler<node_family_of<V>>, V>(given, room);
}

}  // namespace tessel::data_science
