#pragma once

#include <string>

#include "tessel/error.hpp"

namespace tessel::util {

// CompileError("text"): the text quoted and escaped as debug text.
std::string debug_text(const CompileError& error);

// The multi-line form: CompileError(, a line break, four spaces, the quoted text, ",",
// a line break and ")".
std::string pretty_debug_text(const CompileError& error);

}  // namespace tessel::util
