#pragma once

#include "tessel/feature/enclave_specification.hpp"

namespace tessel::data_science {

// An enclave that may run a room's computations, named "EnclaveSpecification" in texts.
using EnclaveSpecification = feature::EnclaveSpecification;

}  // namespace tessel::data_science
