#pragma once

#include "python/frame.hpp"

#include <span>

namespace tessel::python {

// The 37 module functions in registration order, each with its method record.
std::span<const FunctionSpec> function_specs();
std::span<PyMethodDef> method_defs();

}  // namespace tessel::python
