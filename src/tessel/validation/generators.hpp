#pragma once

#include "tessel/validation/node_builders.hpp"
#include "tessel/validation/node_names.hpp"
#include "tessel/validation/validation_request.hpp"

// The validation generators v2 to v15. A room compiler calls the generator of its version
// once for each table it validates; the call appends to `elements` the nodes that validate
// the table of `request` and, once per room, the nodes that all tables share. The request's
// rules end up in the table's configuration document.
//
// v2 to v7 run a script that drives the validation program itself (v4 on with a log node);
// v8 to v15 hand the table to the validation package, installed in a Python environment of
// the table (v8) or of the room (v9 on), whose requirement text is what the versions from
// v9 on differ in. With a room environment, the call throws a CompileError, having appended
// nothing, when `elements` holds only one of that environment's create and activation
// nodes. No other generator fails. The report nodes are named by the functions of
// node_names.hpp.
namespace tessel::validation {

// Throws CompileError for a version without a generator.
void build_validation_nodes(int version, ValidationRequest&& request, ConfigurationElements& elements);

}  // namespace tessel::validation
