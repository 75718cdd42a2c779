#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tessel/data_science/documents/configuration.hpp"
#include "tessel/data_science/engine/family_traits.hpp"
#include "tessel/data_science/history/compile_context.hpp"
#include "tessel/data_science/node_compiler/node_scope.hpp"
#include "tessel/data_science/verification/verification.hpp"
#include "tessel/data_science/version_row.hpp"
#include "tessel/messages/configuration_commit.hpp"
#include "tessel/messages/data_room.hpp"
#include "tessel/proto/storage.hpp"

// The data science engine of one node family: the configuration, commit and room compilers and the
// commit and room verifiers, which every version of the family runs with its row of versions.def. The
// build defines it for every node family of versions.def in a unit of the family's own
// (per_family/compiler.cpp.in); the versions' compilers (version_compiler.hpp) call it.
namespace tessel::data_science {

// A compiled commit: the ConfigurationCommit and its length-delimited encoding, made once for
// both its history pin and the output.
struct CompiledCommitMessage {
  messages::ConfigurationCommit configuration_commit;
  std::string encoded;
};

// The commits of an interactive room in order, as those of its node family F: `at(first, index)` is
// commit `index` of the `count` that start at `first`, a version's list of its own commits.
template <int F>
struct CommitList {
  const void* first = nullptr;
  std::size_t count = 0;
  const FamilyCommit<F>& (*at)(const void* first, std::size_t index) = nullptr;
};

// A compiled room but its context.
struct CompiledRoom {
  messages::DataRoom data_room{};
  std::vector<messages::ConfigurationCommit> commits{};  // one per commit of an interactive room, in order
  std::vector<std::string> encoded_commits{};            // the length-delimited encoding of each of them
};

// The engine (engine/) over the node compiler and permission builder of `Traits`.
template <EngineTraits Traits>
struct FamilyEngine {
  static constexpr int family = Traits::family;
  using Configuration = ConfigurationSinceV4<Node<family>>;

  // The DataRoom of a configuration whose nodes compile with `options` as the version of
  // `row` compiles them; `context` (empty) becomes the state its commits start from.
  static messages::DataRoom compile_configuration(const Configuration& configuration, NodeCompileOptions options,
                                                  bool interactive, const VersionRow& row,
                                                  FamilyContext<family>& context);
  // Compiles `commit` against `context`, which then holds the state after it.
  static CompiledCommitMessage compile_commit(const FamilyCommit<family>& commit, FamilyContext<family>& context,
                                              const VersionRow& row);
  // Recompiles `commit` against `context` (left in an unspecified state) and requires the
  // result to equal `given`. Throws VerificationError.
  static void verify_commit(const messages::ConfigurationCommit& given, const FamilyCommit<family>& commit,
                            FamilyContext<family>& context, const VersionRow& row);

  // A room: its configuration compiled as `interactive` says, then `commits` in order, each against
  // the context the one before left, which `context` (empty) then holds (engine/room_compiler.hpp).
  // The second gives the configuration's nodes and participants to the context.
  static CompiledRoom compile_room(const Configuration& configuration, NodeCompileOptions options, bool interactive,
                                   CommitList<family> commits, const VersionRow& row, FamilyContext<family>& context);
  static CompiledRoom compile_room(Configuration&& configuration, NodeCompileOptions options, bool interactive,
                                   CommitList<family> commits, const VersionRow& row, FamilyContext<family>& context);
  // The same, moving, writing the length-delimited DataRoom into `data_room` as its elements are
  // made; returns the encodings of the commits.
  static std::vector<std::string> encode_room(Configuration&& configuration, NodeCompileOptions options,
                                              bool interactive, CommitList<family> commits, const VersionRow& row,
                                              FamilyContext<family>& context, proto::Storage& data_room);
  // Recompiles the room and requires its DataRoom and commits to equal `given`. Throws
  // VerificationError.
  static void verify_room(const GivenDataRoom& given, const Configuration& configuration, NodeCompileOptions options,
                          bool interactive, CommitList<family> commits, const VersionRow& row);
};

// The engine of node family F.
template <int F>
using FamilyCompiler = FamilyEngine<FamilyTraits<F>>;

}  // namespace tessel::data_science
