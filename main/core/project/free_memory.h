#pragma once
// The allocator's part in the peak memory of a big open: its set-up at the program's start,
// and giving the heap's free room back between big steps. The allocator keeps what a step
// frees (a view's working lists) for later requests, but the pages of a freed list of 10^6
// lines lie between blocks still in use and are seldom asked for again: without this they
// stay resident beside the next step's lists and raise the peak.

#include <cstdlib>  // says whether the C library is glibc

#if defined(__GLIBC__) && !defined(_WIN32)
#include <malloc.h>
#endif

namespace tv {

// Sets the allocator up for jobs of 10^6 lines, once at the start of the program. The
// allocator raises its threshold for giving blocks their own mapping to the size of every
// such block freed (up to 32 MiB): the lists of a big open are then made in its arenas, the
// pieces' per-thread arenas among them, and what they free stays resident beside the next
// step's lists. A fixed threshold of 1 MiB gives big blocks their own mapping, returned when
// freed; a 10^6-point open then peaks 100-200 MB lower for a few per cent of its time.
inline void SetUpAllocator() {
#if defined(__GLIBC__) && !defined(_WIN32)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

// Gives the heap's free room back to the system (at the end of a view's rebuild).
inline void GiveBackFreeMemory() {
#if defined(__GLIBC__) && !defined(_WIN32)
    malloc_trim(0);
#endif
}

}  // namespace tv
