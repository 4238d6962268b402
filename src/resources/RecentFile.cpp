/*
 * Keeps a list ordered by last use: adding c to a, b, c rotates it to c, a, b.
 */
#include "resources/RecentFile.h"

#include <algorithm>

namespace pevrana {

void TRecentFile::Add(const std::string& Filepath) {
  auto found = std::find(FFiles.begin(), FFiles.end(), Filepath);
  if (found != FFiles.end()) {
    std::rotate(FFiles.begin(), found, found + 1);
    return;
  }
  FFiles.insert(FFiles.begin(), Filepath);
  // A negative limit counts as 0, so nothing is kept.
  const size_t limit = static_cast<size_t>(std::max<int32_t>(FLimit, 0));
  if (FFiles.size() > limit) FFiles.resize(limit);
}

}  // namespace pevrana
