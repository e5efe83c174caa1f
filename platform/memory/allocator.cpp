#include "platform/memory/allocator.h"

#include <malloc.h>

#include <mutex>

namespace ovl {

void TuneAllocator()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // glibc raises its mapping threshold to the size of every mapped block that is
        // freed, up to 32 MB: after one 2.5 MB page all later page buffers, decoded
        // texts and their copies come from the workers' arenas, and what a thread frees
        // there stays with it. With a fixed threshold such blocks go back to the system
        // when freed; the smaller blocks of a page's analysis still come from the arenas.
        // Below half a megabyte, mapping each block costs more CPU in page faults than
        // the memory it gives back is worth.
        mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    });
}

} // namespace ovl
