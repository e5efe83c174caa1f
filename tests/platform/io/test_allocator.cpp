// The allocator's set-up: blocks of a large page's size are mapped on their own and go
// back to the system when freed, however large an earlier page was.
#include "platform/memory/allocator.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <memory>

using namespace ovl;

namespace {

char *volatile g_sink; // keeps the compiler from leaving the allocations out

std::size_t mappedBytes()
{
    return mallinfo2().hblkhd;
}

} // namespace

TEST(Allocator, PageSizedBlocksStayMappedAfterALargerOneWasFreed)
{
    TuneAllocator();
    TuneAllocator(); // a second call changes nothing
    {
        // A 4 MB page: mapped, then freed. Left to itself, the C library would take
        // every later block below 4 MB from the thread's arena.
        std::unique_ptr<char[]> big(new char[4 << 20]);
        std::memset(big.get(), 1, 4 << 20);
        g_sink = big.get();
    }
    for (const std::size_t size : {std::size_t(kOwnMappingBytes) * 2, std::size_t(2) << 20, std::size_t(3) << 20}) {
        const std::size_t before = mappedBytes();
        std::unique_ptr<char[]> block(new char[size]);
        block[0] = 1;
        g_sink = block.get();
        EXPECT_GE(mappedBytes() - before, size) << size;
        block.reset();
        EXPECT_EQ(mappedBytes(), before) << size << ": given back when freed";
    }
}
