#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/data_science/compile_output.hpp"
#include "tessel/data_science/documents.hpp"
#include "tessel/proto/storage.hpp"

// The five data science operations behind the module functions, each handing the document to
// the compiler of its version. A version whose compiler this build lacks fails with "not
// available in this build".
namespace tessel::data_science {

// Writes the length-delimited DataRoom into `data_room` (storage its caller keeps) as its elements are made; each
// element, and then the room, is let go once written. `definition_size` is the length of the text the room was read
// from, where there was one: its `high_level` comes to about that. Throws CompileError.
DataRoomCompileOutput compile_data_room_versioned(DataScienceDataRoom room, proto::Storage& data_room,
                                                  std::size_t definition_size = 0);

// A context of another version than the commit's fails with "Incompatible compile
// context". Throws CompileError.
CommitCompileOutput compile_commit_versioned(const DataScienceCommit& commit, CommitCompileContext context);

// Decodes the length-delimited `low_level` commit, reads the `high_level` JSON, requires
// the context's version ("Incompatible commit version") and recompiles. Returns the
// high-level commit written back as JSON (serialize_commit_versioned). Throws
// VerificationError, in the order of those checks.
std::string verify_configuration_commit_versioned(std::string_view low_level, std::string_view high_level,
                                                  const CommitCompileContext& context);

// Decodes the length-delimited room and commits (the first failure is reported), reads
// the `high_level` JSON and recompiles. Returns the high-level room written back as JSON
// (serialize_data_room). Throws VerificationError.
std::string verify_data_room_versioned(std::string_view low_level_data_room,
                                       const std::vector<std::string>& low_level_commits, std::string_view high_level);

// The room at the latest version (the last row of versions.def), converted one version step
// at a time; static rooms stay static, interactive rooms keep their commits (ids, names and
// order) and get the history pins of the upgraded history. A room of the latest version comes
// back unchanged. A room that compiles in its version comes back compiling in the latest one:
// where it would not, CompileError "The room does not compile once upgraded to v<latest>: " and the
// compile's text. A room that does not compile in its version is converted as it is.
DataScienceDataRoom upgrade_data_room_to_latest_versioned(DataScienceDataRoom room);

}  // namespace tessel::data_science
