/*
 * Trims a buffer inward to 2 MiB boundaries and passes that span to madvise; without MADV_HUGEPAGE
 * it does nothing.
 */
#include "text/HugePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pevrana {

void AdviseHugePages(void* data, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t HugePage = uintptr_t{2} << 20;
  constexpr size_t SmallestBuffer = 4 * HugePage;
  if (bytes < SmallestBuffer) return;
  const uintptr_t start = reinterpret_cast<uintptr_t>(data);
  // Start rounds up and end rounds down, so neighbouring memory is not advised: 9 MiB at address 3
  // MiB gives 4 to 12 MiB.
  const uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
  const uintptr_t end = (start + bytes) & ~(HugePage - 1);
  // Only advice: where it is refused, the buffer works as before.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace pevrana
