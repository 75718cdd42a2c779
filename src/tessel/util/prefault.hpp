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
// Takes that advice back from the same range once it is filled: its huge pages stay, and memory that the allocator
// hands out again there is not gathered into huge pages later (which would make the process hold whole huge pages
// for a few pages in use). Where the system backs only advised memory with huge pages, that is its default.
void end_huge_page_advice(char* begin, char* end);

}  // namespace tessel::util
