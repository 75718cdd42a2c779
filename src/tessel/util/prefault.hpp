#pragma once

namespace tessel::util {

// Makes the system fault in the whole pages of [begin, end), memory its caller owns and is about to write, in one
// call, where it can: that costs less than a fault at each page's first write. Leaves the bytes as they are; does
// nothing where the system has no such call.
void prefault(char* begin, char* end);

}  // namespace tessel::util
