#pragma once

namespace tessel::util {

// Makes the system fault in the whole pages of [begin, end), memory its caller owns and is about to write, in one
// call, where it can: that costs less than a fault at each page's first write. Leaves the bytes as they are; does
// nothing where the system has no such call.
void prefault(char* begin, char* end);

// Asks the system to back the whole huge pages (2 MiB) of [begin, end), memory its caller owns and is about to fill,
// with huge pages when they are faulted in: a huge page faults in at once, for several times less than its 512 pages
// one by one. Only whole huge pages are advised, so that no page outside the range changes. Leaves the bytes as they
// are; does nothing where the system has no such advice.
void advise_huge_pages(char* begin, char* end);

}  // namespace tessel::util
