#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "text/HugePages.h"

namespace pevrana {
namespace {

constexpr size_t HugePage = size_t{2} << 20;

// A private anonymous mapping, unmapped at the end.
class TMapping {
 public:
  explicit TMapping(size_t bytes) : FBytes(bytes) {
    FData = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  ~TMapping() {
    if (FData != MAP_FAILED) munmap(FData, FBytes);
  }
  TMapping(const TMapping&) = delete;
  TMapping& operator=(const TMapping&) = delete;
  char* Data() const { return static_cast<char*>(FData); }
  bool Valid() const { return FData != MAP_FAILED; }

 private:
  void* FData;
  size_t FBytes;
};

// Whether the mapping of the process that holds Address is marked for huge pages (VmFlags "hg").
bool MarkedForHugePages(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto wanted = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t start = 0;
    uintptr_t end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
      inside = start <= wanted && wanted < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return (" " + line + " ").find(" hg ") != std::string::npos;
    }
  }
  return false;
}

TEST(HugePages, MarksTheWholeHugePagesOfALargeBufferOnly) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) GTEST_SKIP() << "no huge pages here";
  // Twelve huge pages and a little, starting just after a page boundary: the advice covers the
  // huge pages that lie wholly inside the buffer, none outside it.
  const TMapping mapping(16 * HugePage);
  ASSERT_TRUE(mapping.Valid());
  char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mapping.Data()) + HugePage - 1) & ~(HugePage - 1));
  char* buffer = aligned + 4096;
  const size_t bytes = 12 * HugePage;
  AdviseHugePages(buffer, bytes);
  EXPECT_FALSE(MarkedForHugePages(buffer));
  EXPECT_TRUE(MarkedForHugePages(aligned + HugePage));
  EXPECT_TRUE(MarkedForHugePages(aligned + 12 * HugePage - 1));
  EXPECT_FALSE(MarkedForHugePages(aligned + 12 * HugePage));

  // A small buffer (a small document) is left as it is, though it spans a whole huge page.
  const TMapping small(4 * HugePage);
  ASSERT_TRUE(small.Valid());
  char* smallAligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(small.Data()) + HugePage - 1) & ~(HugePage - 1));
  AdviseHugePages(smallAligned, HugePage + 1);
  EXPECT_FALSE(MarkedForHugePages(smallAligned));
}

}  // namespace
}  // namespace pevrana
