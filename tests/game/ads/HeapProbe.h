// Heap figures around one piece of work: every malloc, calloc, realloc and aligned allocation of
// this executable (operator new included, it allocates through malloc) is replaced by a counting
// one that forwards to the C library. Gives the peak of bytes held above the start and the
// largest single request, which shows whether a decoder allocated its pixels or inflated a
// bomb. Not available in sanitizer builds, whose runtime owns malloc.
#pragma once

#include <cstddef>

namespace tf::test {

struct HeapFigures {
    long long peakBytes = 0;    // most bytes held at once above what was held at Start
    size_t largestRequest = 0;  // the largest single allocation asked for
    long long allocations = 0;  // how many allocations were made
};

class HeapProbe {
public:
    // False when the counting allocator is not in this build (sanitizers).
    static bool Available();
    // Starts counting from what is held now.
    static void Start();
    // Stops counting and gives the figures since Start.
    static HeapFigures Stop();
};

}  // namespace tf::test
