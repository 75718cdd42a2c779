/*
 * Instantiates the JSON codecs that the header declares extern, so other units link against these.
 */
#include "tessel/feature/enclave_specification.hpp"

#include "tessel/json/codec.hpp"

TESSEL_JSON_COMPILED_CODEC(, tessel::feature::EnclaveSpecificationV0)
TESSEL_JSON_COMPILED_CODEC(, tessel::feature::EnclaveSpecification)
TESSEL_JSON_COMPILED_CODEC(, std::vector<tessel::feature::EnclaveSpecification>)
