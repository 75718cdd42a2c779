/*
 * Holds the compiled copy of the AttestationSpecification schema code, which the header declares
 * extern.
 */
#include "tessel/messages/attestation_specification.hpp"

TESSEL_PROTO_COMPILED_ONCE(, tessel::messages::AttestationSpecification)
