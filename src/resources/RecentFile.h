// The documents opened last, most recent first, up to a limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pevrana {

class TRecentFile {
 public:
  explicit TRecentFile(int32_t Limit) : FLimit(Limit) {}

  // Moves a listed path to the top, keeping its stored spelling, or puts a new path at the top and
  // drops the oldest entries beyond the limit. Paths are compared exactly, as the file system
  // compares file names.
  void Add(const std::string& Filepath);
  void Clear() { FFiles.clear(); }

  const std::vector<std::string>& Files() const { return FFiles; }
  void SetFiles(std::vector<std::string> Files) { FFiles = std::move(Files); }
  int32_t Limit() const { return FLimit; }

 private:
  std::vector<std::string> FFiles;
  int32_t FLimit;
};

}  // namespace pevrana
