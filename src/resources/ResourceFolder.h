// One set of interchangeable resource folders beside the program (page templates, designs): the
// folders found, the chosen one and its path.
#pragma once

#include <string>
#include <vector>

namespace pevrana {

class TResourceFolder {
 public:
  // Lists the folders directly inside AppFolder + SubFolder (joined as they stand, so AppFolder
  // ends with a separator) and chooses DefaultFolder when present, else the first in sorted order.
  // A set folder that cannot be listed raises std::filesystem::filesystem_error with the system's
  // message and the path.
  TResourceFolder(const std::string& AppFolder, const std::string& SubFolder, const std::string& DefaultFolder);

  const std::string& CurrentName() const { return FCurrentFolderName; }
  // Chooses the listed folder of that name; a name that is not listed keeps the choice. When only
  // the letter case differs, the folder's own spelling is taken, because the file system tells
  // such names apart.
  void SetCurrentFolderName(const std::string& FolderName);

  std::string CurrentPath() const { return GetCurrentPath(); }
  std::string GetCurrentPath() const { return GetFolderPath(FCurrentFolderName); }
  // AppFolder + SubFolder + "/" + FolderName; the name is not checked against the list.
  std::string GetFolderPath(const std::string& FolderName) const;

  // Sorted without regard to letter case.
  const std::vector<std::string>& Folders() const { return FFolders; }
  void SetFolders(std::vector<std::string> Folders) { FFolders = std::move(Folders); }

 private:
  std::string FAppFolder;
  std::string FCurrentFolderName;
  std::string FDefaultFolder;
  std::vector<std::string> FFolders;
  std::string FSubFolder;
};

}  // namespace pevrana
