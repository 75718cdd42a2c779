/*
 * Provides the one compilation of the GcgResponse codec that the header declares extern.
 */
#include "tessel/messages/gcg_response.hpp"

TESSEL_PROTO_COMPILED_ONCE(, tessel::messages::GcgResponse)
