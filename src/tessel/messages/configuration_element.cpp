/*
 * Compiles the element's schema code and its equality function, both declared in the header.
 */
#include "tessel/messages/configuration_element.hpp"

TESSEL_PROTO_COMPILED_ONCE(, tessel::messages::ConfigurationElement)

namespace tessel::messages {

bool configuration_element_equal(const ConfigurationElement& a, const ConfigurationElement& b) { return a == b; }

}  // namespace tessel::messages
