/*
 * Reads the set folder once, in the constructor, and keeps one chosen name. Later calls use the
 * stored list and join strings without looking at the disk. If no folder is found, the choice
 * starts empty.
 */
#include "resources/ResourceFolder.h"

#include <algorithm>
#include <filesystem>

#include "resources/CaseFold.h"

namespace pevrana {

TResourceFolder::TResourceFolder(const std::string& AppFolder, const std::string& SubFolder,
                                 const std::string& DefaultFolder)
    : FAppFolder(AppFolder), FDefaultFolder(DefaultFolder), FSubFolder(SubFolder) {
  for (const auto& entry : std::filesystem::directory_iterator(AppFolder + SubFolder)) {
    std::error_code ignored;
    if (!entry.is_directory(ignored)) continue;
    std::string name = entry.path().filename().string();
    if (name == DefaultFolder) FCurrentFolderName = name;
    FFolders.push_back(std::move(name));
  }
  std::stable_sort(FFolders.begin(), FFolders.end(),
                   [](const std::string& a, const std::string& b) { return FoldCase(a) < FoldCase(b); });
  // This has to follow the sort, since the listing order of a directory is unspecified.
  if (FCurrentFolderName.empty() && !FFolders.empty()) FCurrentFolderName = FFolders.front();
}

void TResourceFolder::SetCurrentFolderName(const std::string& FolderName) {
  // The exact name is tried first: with "Blue" and "blue" both listed, asking for "blue" must not
  // choose "Blue".
  if (std::find(FFolders.begin(), FFolders.end(), FolderName) != FFolders.end()) {
    FCurrentFolderName = FolderName;
    return;
  }
  auto found = std::find_if(FFolders.begin(), FFolders.end(),
                            [&](const std::string& name) { return EqualsIgnoringCase(name, FolderName); });
  if (found != FFolders.end()) FCurrentFolderName = *found;
}

std::string TResourceFolder::GetFolderPath(const std::string& FolderName) const {
  return FAppFolder + FSubFolder + "/" + FolderName;
}

}  // namespace pevrana
