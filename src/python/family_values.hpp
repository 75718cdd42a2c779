#pragma once

// The family results and contexts that a call takes or gives, named here only: the call
// frame holds them behind a handle, so the files that bind and convert need not see the
// documents they hold (tessel/data_science/compile_output.hpp has them).
namespace tessel::data_science {
struct CommitCompileContext;
struct DataRoomCompileOutput;
struct CommitCompileOutput;
}  // namespace tessel::data_science

namespace tessel::python {
struct CompiledRoom;  // classes.hpp
}  // namespace tessel::python
