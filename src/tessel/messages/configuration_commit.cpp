#include "tessel/messages/configuration_commit.hpp"

TESSEL_PROTO_COMPILED_ONCE(, tessel::messages::ConfigurationCommit)
