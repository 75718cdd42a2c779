/*
 * Hands the calls of FamilyEngine<Traits> on to the function templates of namespace engine, giving
 * them Traits explicitly. The struct keeps no state of its own: what one call leaves for the next
 * is in the caller's context, which compiling a configuration fills and compiling a commit then
 * advances. The room functions run that whole sequence in one call.
 */
#pragma once

#include <utility>

#include "tessel/data_science/engine/commit_compiler.hpp"
#include "tessel/data_science/engine/configuration_compiler.hpp"
#include "tessel/data_science/engine/family_engine.hpp"
#include "tessel/data_science/engine/room_compiler.hpp"

// The definitions of FamilyEngine<Traits>: included by the one unit of each node family that
// instantiates it over FamilyTraits<F> (per_family/compiler.cpp.in), and by the engine's tests.
namespace tessel::data_science {

template <EngineTraits Traits>
messages::DataRoom FamilyEngine<Traits>::compile_configuration(const Configuration& configuration,
                                                               NodeCompileOptions options, bool interactive,
                                                               const VersionRow& row, FamilyContext<family>& context) {
  // The engine:: qualifier is needed: inside a member, the bare name would find the member itself.
  // The configuration goes on as a const lvalue, so its nodes and participants are copied into the
  // context and the caller's stay intact.
  return engine::compile_configuration<Traits>(configuration, options, interactive, row, context);
}

template <EngineTraits Traits>
CompiledCommitMessage FamilyEngine<Traits>::compile_commit(const FamilyCommit<family>& commit,
                                                           FamilyContext<family>& context, const VersionRow& row) {
  // Changes the context in place, so commits must be compiled in order: the second one against the
  // context that the first one left.
  return engine::compile_commit<Traits>(commit, context, row);
}

template <EngineTraits Traits>
void FamilyEngine<Traits>::verify_commit(const messages::ConfigurationCommit& given, const FamilyCommit<family>& commit,
                                         FamilyContext<family>& context, const VersionRow& row) {
  engine::verify_commit<Traits>(given, commit, context, row);
}

template <EngineTraits Traits>
CompiledRoom FamilyEngine<Traits>::compile_room(const Configuration& configuration, NodeCompileOptions options,
                                                bool interactive, CommitList<family> commits, const VersionRow& row,
                                                FamilyContext<family>& context) {
  // Passing the list by value copies two pointers and a count, not the commits, which the caller
  // must keep alive during the call.
  return engine::compile_room<Traits>(configuration, options, interactive, commits, row, context);
}

template <EngineTraits Traits>
CompiledRoom FamilyEngine<Traits>::compile_room(Configuration&& configuration, NodeCompileOptions options,
                                                bool interactive, CommitList<family> commits, const VersionRow& row,
                                                FamilyContext<family>& context) {
  // A named rvalue reference is itself an lvalue, so without std::move the engine would copy the
  // nodes and participants instead of taking them over.
  return engine::compile_room<Traits>(std::move(configuration), options, interactive, commits, row, context);
}

template <EngineTraits Traits>
std::vector<std::string> FamilyEngine<Traits>::encode_room(Configuration&& configuration, NodeCompileOptions options,
                                                           bool interactive, CommitList<family> commits,
                                                           const VersionRow& row, FamilyContext<family>& context,
                                                           proto::Storage& data_room) {
  return engine::encode_room<Traits>(std::move(configuration), options, interactive, commits, row, context, data_room);
}

template <EngineTraits Traits>
void FamilyEngine<Traits>::verify_room(const GivenDataRoom& given, const Configuration& configuration,
                                       NodeCompileOptions options, bool interactive, CommitList<family> commits,
                                       const VersionRow& row) {
  // Takes no context, unlike the other calls, so the caller gets no state back to compile further
  // commits from.
  engine::verify_room<Traits>(given, configuration, options, interactive, commits, row);
}

}  // namespace tessel::data_science
