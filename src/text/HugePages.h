// Large buffers backed by huge pages, where the system offers them on request.
#pragma once

#include <cstddef>

namespace pevrana {

// Asks that the part of the buffer at Data, Bytes long, that covers whole huge pages be given
// huge pages when it is first written. The buffers of a large document (its text, its line
// table) are written once from start to end, and filling them page by page took a fifth of a
// 40 MB conversion; buffers too small to hold a few huge pages are left alone, so that a small
// document takes no more memory.
void AdviseHugePages(void* data, size_t bytes);

}  // namespace pevrana
