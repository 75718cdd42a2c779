/*
 * The counterpart of the header's extern line, plus the equality of rooms.
 */
#include "tessel/messages/data_room.hpp"

TESSEL_PROTO_COMPILED_ONCE(, tessel::messages::DataRoom)

namespace tessel::messages {

bool data_room_equal(const DataRoom& a, const DataRoom& b) { return a == b; }

}  // namespace tessel::messages
