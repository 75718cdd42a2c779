#include "tessel/messages/data_room.hpp"

TESSEL_PROTO_COMPILED_ONCE(, tessel::messages::DataRoom)
