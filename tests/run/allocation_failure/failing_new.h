// The test program's own operator new: it counts the allocations made while it is armed and
// fails the n-th of them, as an allocation fails when the memory runs out.
#pragma once

#include <cstdint>

namespace tarvo8::failing_new {

// Counts from now on; the allocation numbered `fail_at` (1 = the first) fails, 0 fails none.
void arm(int64_t fail_at);
// Stops counting and failing; returns the number of allocations made while armed.
int64_t disarm();

}  // namespace tarvo8::failing_new
