/*
 * Provides the one compilation of the GcgRequest codec that the header declares extern.
 */
#include "tessel/messages/gcg_request.hpp"

TESSEL_PROTO_COMPILED_ONCE(, tessel::messages::GcgRequest)
