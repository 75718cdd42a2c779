#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/data_science/compile_output.hpp"
#include "tessel/data_science/documents.hpp"
#include "tessel/proto/storage.hpp"

// The data science operations behind the module functions, each handing the document to
// the compiler of its version (upgrade.hpp has the fifth). A version whose compiler this
// build lacks fails with "not available in this build".
namespace tessel::data_science {

// Writes the length-delimited DataRoom into `data_room` (storage its caller keeps) as its elements are made; each
// element, and then the room, is let go once written. `definition_size` is the length of the text the room was read
// from, where there was one: its `high_level` comes to about that. Throws CompileError.
DataRoomCompileOutput compile_data_science_data_room_versioned(DataScienceDataRoom room, proto::Storage& data_room,
                                                               std::size_t definition_size = 0);

// A context of another version than the commit's fails with "Incompatible compile
// context". Throws CompileError.
CommitCompileOutput compile_data_science_commit_versioned(const DataScienceCommit& commit,
                                                          CommitCompileContext context);

// Decodes the length-delimited `low_level` commit, reads the `high_level` JSON, requires
// the context's version ("Incompatible commit version") and recompiles. Returns the
// high-level commit written back as JSON (serialize_data_science_commit_versioned). Throws
// VerificationError, in the order of those checks.
std::string verify_configuration_commit_versioned(std::string_view low_level, std::string_view high_level,
                                                  const CommitCompileContext& context);

// Decodes the length-delimited room and commits (the first failure is reported), reads
// the `high_level` JSON and recompiles. Returns the high-level room written back as JSON
// (serialize_data_science_data_room). Throws VerificationError.
std::string verify_data_room_versioned(std::string_view low_level_data_room,
                                       const std::vector<std::string>& low_level_commits, std::string_view high_level);

}  // namespace tessel::data_science
