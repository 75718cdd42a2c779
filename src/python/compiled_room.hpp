#pragma once

#include "python/py_ref.hpp"
#include "tessel/data_science/compile_output.hpp"

namespace tessel::python {

// A compiled data room on its way to Python: its DataRoom already in the bytes object that the output hands out.
struct CompiledRoom {
  PyRef data_room;
  data_science::DataRoomCompileOutput output;
};

}  // namespace tessel::python
