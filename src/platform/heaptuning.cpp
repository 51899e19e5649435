#include "platform/heaptuning.h"

#include <malloc.h>

namespace HeapTuning {

namespace {

// Buffers below this size come from the heap, not from a mapping of their
// own: a large cover is a few MB.
constexpr int MapAboveBytes = 4 * 1024 * 1024;
// Free memory at the top of the heap kept for reuse: room for the buffers
// of a few files.
constexpr int KeepAtTopBytes = 8 * 1024 * 1024;

} // namespace

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, MapAboveBytes);
    mallopt(M_TRIM_THRESHOLD, KeepAtTopBytes);
#endif
}

} // namespace HeapTuning
