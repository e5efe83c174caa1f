#pragma once
// How the C library's allocator is set up for this program's work: many threads that
// each handle one web page after another, some pages megabytes large.

namespace ovl {

// Gives blocks of a page's size back to the system when they are freed, rather than
// keeping them in the allocating thread's arena. Call once at the start of main, before
// any thread exists; later calls do nothing.
void TuneAllocator();

// The size from which a block is mapped on its own (and unmapped when freed).
constexpr int kOwnMappingBytes = 512 * 1024;

} // namespace ovl
