#pragma once
// Large buffers about to be filled at once. Backing them a 4 KB page at a time costs one fault a
// page, which on a virtual machine can take longer than filling the page; huge pages take one fault
// per 2 MB.

#include <cstddef>

namespace ondrava {

// Asks the system to back the whole 2 MB pages inside [data, data + bytes) with huge pages where it
// can, for a buffer of several MB whose pages are not touched yet. Nothing changes for smaller
// buffers or where the system has no such advice; the contents are never affected.
void PreferHugePages(void* data, std::size_t bytes) noexcept;

} // namespace ondrava
