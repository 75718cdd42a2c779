#include "tessel/data_science/dispatch.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "tessel/data_science/engine/version_compiler.hpp"
#include "tessel/error.hpp"
#include "tessel/json/error.hpp"
#include "tessel/proto/codec.hpp"
#include "tessel/proto/storage.hpp"
#include "tessel/versioned/built_versions.hpp"

namespace tessel::data_science {
namespace {

template <class Message>
Message decode_low_level(std::string_view bytes, const char* prefix) {
  return with_prefix<VerificationError, proto::DecodeError, ErrorText::long_form>(
      prefix, [&] { return proto::decode_length_delimited<Message>(bytes); });
}

template <class Read>
auto read_high_level(const char* prefix, Read&& read) {
  return with_prefix<VerificationError, json::ReadError, ErrorText::long_form>(prefix, std::forward<Read>(read));
}

// A recompilation of `high_level` against given bytes: the definition as a compile writes it back and, when the
// recompiled bytes differ from the given ones, the commits' (the DataRoom's stay in the caller's storage).
struct Recompiled {
  std::string written;
  bool same = false;
  std::vector<std::string> commits{};
};

// When the recompiled bytes are exactly the given ones, decoding them gives the recompiled messages (the encoder
// writes every value so that it reads back equal, its strings are the UTF-8 of JSON text), so they need no decoding
// and comparing. The room is written back first and then compiled by move, as a compile does. Nothing on any
// failure, which the full verification then reports as it does.
std::optional<Recompiled> recompiled_against(std::string_view low_level_data_room,
                                             const std::vector<std::string>& low_level_commits,
                                             std::string_view high_level, proto::BlockStorage& data_room) {
  try {
    DataScienceDataRoom room = deserialize_data_room(high_level);
    Recompiled result{.written = serialize_data_room(room, high_level.size())};
    versioned::visit_built<BuiltVersions>(room, [&]<int V>(Room<V>& document) {
      auto compiled = VersionCompiler<V>::encode_data_room(std::move(document), data_room);
      result.same =
          data_room.bytes() == low_level_data_room && std::ranges::equal(compiled.encoded_commits, low_level_commits);
      if (result.same) return;
      result.commits = std::move(compiled.encoded_commits);
    });
    return result;
  } catch (const Error&) {
  }
  return std::nullopt;
}

// The same for a commit compiled against `context`.
std::optional<std::string> commit_verified_as_given(std::string_view low_level, std::string_view high_level,
                                                    const CommitCompileContext& context) {
  try {
    const DataScienceCommit commit = deserialize_commit_versioned(high_level);
    if (commit.version() != context.version()) return std::nullopt;
    std::string written = serialize_commit_versioned(commit);
    const bool same = versioned::visit_built<BuiltVersions>(commit, [&]<int V>(const Commit<V>& document) {
      return VersionCompiler<V>::compile_commit(document, std::get<CompileContext<V>>(context)).encoded == low_level;
    });
    if (same) return written;
  } catch (const Error&) {
  }
  return std::nullopt;
}

}  // namespace

DataRoomCompileOutput compile_data_room_versioned(DataScienceDataRoom room, proto::Storage& data_room,
                                                  std::size_t definition_size) {
  std::string high_level = serialize_data_room(room, definition_size);
  return versioned::visit_built<BuiltVersions>(room, [&]<int V>(Room<V>& document) {
    auto compiled = VersionCompiler<V>::encode_data_room(std::move(document), data_room);
    // What the compile left of the document is let go now, not with the whole room.
    document = Room<V>{};
    return DataRoomCompileOutput{.commits = std::move(compiled.encoded_commits),
                                 .high_level = std::move(high_level),
                                 .context = std::move(compiled.context)};
  });
}

CommitCompileOutput compile_commit_versioned(const DataScienceCommit& commit, CommitCompileContext context) {
  std::string high_level = serialize_commit_versioned(commit);
  if (commit.version() != context.version()) throw CompileError("Incompatible compile context");
  return versioned::visit_built<BuiltVersions>(commit, [&]<int V>(const Commit<V>& document) {
    auto compiled = VersionCompiler<V>::compile_commit(document, std::get<CompileContext<V>>(std::move(context)));
    return CommitCompileOutput{.commit = std::move(compiled.encoded),
                               .high_level = std::move(high_level),
                               .context = std::move(compiled.context)};
  });
}

std::string verify_configuration_commit_versioned(std::string_view low_level, std::string_view high_level,
                                                  const CommitCompileContext& context) {
  if (auto written = commit_verified_as_given(low_level, high_level, context)) return std::move(*written);
  const auto given =
      decode_low_level<messages::ConfigurationCommit>(low_level, "failed to decode ConfigurationCommit: ");
  DataScienceCommit commit =
      read_high_level("Failed to decode input header: ", [&] { return deserialize_commit_versioned(high_level); });
  if (commit.version() != context.version()) throw VerificationError("Incompatible commit version");
  versioned::visit_built<BuiltVersions>(commit, [&]<int V>(const Commit<V>& document) {
    VersionCompiler<V>::verify_commit(given, document, std::get<CompileContext<V>>(context));
  });
  return serialize_commit_versioned(commit);
}

std::string verify_data_room_versioned(std::string_view low_level_data_room,
                                       const std::vector<std::string>& low_level_commits, std::string_view high_level) {
  proto::BlockStorage recompiled_data_room;
  std::optional<Recompiled> recompiled =
      recompiled_against(low_level_data_room, low_level_commits, high_level, recompiled_data_room);
  if (recompiled && recompiled->same) return std::move(recompiled->written);
  const GivenDataRoom given = decode_given_data_room(low_level_data_room, low_level_commits);
  if (recompiled) {
    // The definition reads and compiles: the messages the recompiled bytes decode to are the recompiled ones.
    require_equal(given, decode_given_data_room(recompiled_data_room.bytes(), recompiled->commits));
    return std::move(recompiled->written);
  }
  DataScienceDataRoom room =
      read_high_level("Failed to decode input: ", [&] { return deserialize_data_room(high_level); });
  versioned::visit_built<BuiltVersions>(
      room, [&]<int V>(const Room<V>& document) { VersionCompiler<V>::verify_data_room(given, document); });
  return serialize_data_room(room, high_level.size());
}

}  // namespace tessel::data_science
