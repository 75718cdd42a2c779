#pragma once

#include "tessel/feature/enclave_specification.hpp"
#include "tessel/json/describe.hpp"

namespace tessel::data_science {

// An enclave that may run a room's computations: the media rooms' record under its data
// science name, with the same fields and JSON form.
struct EnclaveSpecification : feature::EnclaveSpecificationV0 {
  bool operator==(const EnclaveSpecification&) const = default;
};

constexpr auto describe(json::Type<EnclaveSpecification>) {
  auto description = describe(json::Type<feature::EnclaveSpecificationV0>{});
  description.name = "EnclaveSpecification";
  return description;
}

}  // namespace tessel::data_science
