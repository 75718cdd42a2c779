#include "tessel/data_lab/documents/compute.hpp"

#include "tessel/versioned/compile_built.hpp"

namespace tessel::data_lab {

const DataLabCompute& known_compute(const DataLabComputeOrUnknown& compute) {
  return versioned::known_compute(compute, versioned::unknown_compute_version);
}

}  // namespace tessel::data_lab
