#pragma once
// Gives the heap's free room back to the system. The allocator keeps what a big step frees
// (the raw lines of a read, a view's working lists) for later requests, but the pages of a
// freed list of 10^6 lines lie between blocks still in use and are seldom asked for again:
// without this they stay resident beside the next step's lists and raise the peak.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tv {

inline void GiveBackFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace tv
