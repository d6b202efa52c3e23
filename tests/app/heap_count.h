#pragma once
// The bytes this test program holds on the heap through operator new, for tests of how much a
// structure keeps. The count comes from the allocator's usable sizes, so it is exact for a given
// standard library and does not depend on timing.
#include <cstddef>

namespace heap_count {

std::size_t live();
std::size_t peak();
void resetPeak();  // the peak becomes what is live now

}  // namespace heap_count
