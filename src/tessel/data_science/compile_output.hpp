#pragma once

#include <string>
#include <vector>

#include "tessel/data_science/documents.hpp"
#include "tessel/data_science/history/compile_context.hpp"

namespace tessel::data_science {

// The commit compile context of any version, as the dispatchers and the module hold it: the
// variant index plus four is the version.
struct CommitCompileContext : PerVersion<CompileContext> {
  using variant::variant;
  int version() const { return first_version + static_cast<int>(index()); }
};

// What compiling a data science data room yields besides its length-delimited DataRoom, which the compile writes
// into storage its caller gives.
struct DataRoomCompileOutput {
  std::vector<std::string> commits;  // length-delimited ConfigurationCommits, in document order
  std::string high_level;            // the room document written back as JSON
  CommitCompileContext context;      // after the room and all its commits
};

// What compiling one data science commit yields.
struct CommitCompileOutput {
  std::string commit;      // length-delimited ConfigurationCommit
  std::string high_level;  // the commit document written back as JSON
  CommitCompileContext context;
};

}  // namespace tessel::data_science
