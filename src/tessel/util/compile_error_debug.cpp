/*
 * Renders a compile error's message as quoted debug text, on one line or spread over three.
 */
#include "tessel/util/compile_error_debug.hpp"

#include "tessel/util/debug_quote.hpp"

namespace tessel::util {

std::string debug_text(const CompileError& error) { return "CompileError(" + debug_quoted(error.message()) + ")"; }

std::string pretty_debug_text(const CompileError& error) {
  return "CompileError(\n    " + debug_quoted(error.message()) + ",\n)";
}

}  // namespace tessel::util
