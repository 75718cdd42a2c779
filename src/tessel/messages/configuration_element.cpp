#include "tessel/messages/configuration_element.hpp"

TESSEL_PROTO_COMPILED_ONCE(, tessel::messages::ConfigurationElement)
