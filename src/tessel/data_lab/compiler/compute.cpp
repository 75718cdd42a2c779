/*
 * Unwraps the compute part: an empty one throws CompileError, otherwise the returned reference
 * points into the argument and must not outlive it.
 */
#include "tessel/data_lab/compiler/compute.hpp"

#include "tessel/error.hpp"

namespace tessel::data_lab {

const DataLabCompute& known_compute(const DataLabComputeOrUnknown& compute) {
  if (!compute.known) {
    throw CompileError("Encountered an unknown compute version that is not known to this version of the compiler");
  }
  return *compute.known;
}

}  // namespace tessel::data_lab
