/*
 * Compiles and verifies rooms and commits of any document version by visiting the version variant
 * and handing the document to that version's VersionCompiler. Compiling serializes the document to
 * JSON first, then returns the compiled messages as length-delimited bytes with the new context.
 * Verifying goes the other way: it decodes the low-level bytes, reads the JSON, gives both to the
 * version's compiler and returns the document it read. A commit also needs a context of its own
 * version, which is checked before the visit.
 */
#include "tessel/data_science/shared/dispatch.hpp"

#include <utility>
#include <variant>

#include "tessel/data_science/shared/version_compiler.hpp"
#include "tessel/error.hpp"
#include "tessel/json/error.hpp"
#include "tessel/proto/codec.hpp"

namespace tessel::data_science {
namespace {

// Being noreturn, it can stand alone in visitor branches whose lambdas must return an output.
[[noreturn]] void refuse_unbuilt_version() { throw CompileError("not available in this build"); }

template <class Message>
Message decode_low_level(std::string_view bytes, const char* prefix) {
  // Only a DecodeError is turned into a VerificationError, with `prefix` telling which message was
  // malformed; other exceptions pass through unchanged.
  try {
    return proto::decode_length_delimited<Message>(bytes);
  } catch (const proto::DecodeError& error) {
    throw VerificationError(prefix + error.structured_text());
  }
}

// Takes a callable rather than a value so that the parsing itself runs inside the try block.
template <class Read>
auto read_high_level(const char* prefix, Read&& read) {
  try {
    return read();
  } catch (const json::ReadError& error) {
    throw VerificationError(prefix + error.long_form());
  }
}

}  // namespace

DataRoomCompileOutput compile_data_science_data_room_versioned(const DataScienceDataRoom& room) {
  std::string high_level = serialize_data_science_data_room(room);
  return std::visit(
      [&]<int V>(const Room<V>& document) -> DataRoomCompileOutput {
        // The test is made at compile time, so the branch that names VersionCompiler<V> is not
        // instantiated for a version left out of the build.
        if constexpr (!compiler_built(V)) {
          refuse_unbuilt_version();
        } else {
          auto compiled = VersionCompiler<V>::compile_data_room(document);
          DataRoomCompileOutput output{.data_room = proto::encode_length_delimited(compiled.data_room),
                                       .commits = {},
                                       .high_level = std::move(high_level),
                                       .context = std::move(compiled.context)};
          output.commits.reserve(compiled.commits.size());
          for (const auto& commit : compiled.commits) output.commits.push_back(proto::encode_length_delimited(commit));
          return output;
        }
      },
      room);
}

CommitCompileOutput compile_data_science_commit_versioned(const DataScienceCommit& commit,
                                                          CommitCompileContext context) {
  std::string high_level = serialize_data_science_commit_versioned(commit);
  // Must come before the visit: the std::get below picks the context by the commit's version, so a
  // v5 commit with a v6 context would otherwise end in std::bad_variant_access.
  if (commit.version() != context.version()) throw CompileError("Incompatible compile context");
  return std::visit(
      [&]<int V>(const Commit<V>& document) -> CommitCompileOutput {
        if constexpr (!compiler_built(V)) {
          refuse_unbuilt_version();
        } else {
          auto compiled = VersionCompiler<V>::compile_commit(document, std::get<CompileContext<V>>(std::move(context)));
          return {.commit = proto::encode_length_delimited(compiled.configuration_commit),
                  .high_level = std::move(high_level),
                  .context = std::move(compiled.context)};
        }
      },
      commit);
}

DataScienceCommit verify_configuration_commit_versioned(std::string_view low_level, std::string_view high_level,
                                                        CommitCompileContext context) {
  // The low-level bytes are decoded before the JSON, so when both are malformed the error is about
  // the bytes.
  const auto given = decode_low_level<messages::ConfigurationCommit>(low_level, "failed to decode ConfigurationCommit: ");
  DataScienceCommit commit = read_high_level("Failed to decode input header: ",
                                             [&] { return deserialize_data_science_commit_versioned(high_level); });
  if (commit.version() != context.version()) throw VerificationError("Incompatible commit version");
  std::visit(
      [&]<int V>(const Commit<V>& document) {
        if constexpr (!compiler_built(V)) {
          refuse_unbuilt_version();
        } else {
          // The context is used up here; unlike compiling, verifying hands no later context back
          // to the caller.
          VersionCompiler<V>::verify_commit(given, document, std::get<CompileContext<V>>(std::move(context)));
        }
      },
      commit);
  return commit;
}

DataScienceDataRoom verify_data_room_versioned(std::string_view low_level_data_room,
                                               const std::vector<std::string>& low_level_commits,
                                               std::string_view high_level) {
  LowLevelDataRoom given{.data_room = decode_low_level<messages::DataRoom>(low_level_data_room,
                                                                           "failed to decode DataRoom: ")};
  given.commits.reserve(low_level_commits.size());
  // Commits keep their given order, and the first one that fails to decode ends the call before
  // the JSON is read.
  for (const std::string& bytes : low_level_commits) {
    given.commits.push_back(
        decode_low_level<messages::ConfigurationCommit>(bytes, "failed to decode ConfigurationCommit: "));
  }
  DataScienceDataRoom room = read_high_level("Failed to decode input: ",
                                             [&] { return deserialize_data_science_data_room(high_level); });
  std::visit(
      [&]<int V>(const Room<V>& document) {
        if constexpr (!compiler_built(V)) {
          refuse_unbuilt_version();
        } else {
          VersionCompiler<V>::verify_data_room(given, document);
        }
      },
      room);
  // Reached only when verify_data_room returned without throwing, as the visit itself yields no
  // result.
  return room;
}

}  // namespace tessel::data_science
