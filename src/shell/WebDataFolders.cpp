// The page view's folders for caches and website data.
#include "shell/WebDataFolders.h"

#include <filesystem>
#include <system_error>

namespace pevrana {

namespace {

// Derives the page view's cache and data folders from the XDG values or the home folder, and
// clears the folder once kept among the settings.
constexpr const char* FolderName = "Pevrana";

std::string Base(const char* Variable, const std::string& Home, const char* UnderHome) {
  std::string base = Variable != nullptr && Variable[0] == '/' ? std::string(Variable) : Home + UnderHome;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // A base of "/" becomes empty, giving "/Pevrana" and not "//Pevrana".
  if (base == "/") base.clear();
  return base + "/" + FolderName;
}

}  // namespace

TWebDataFolders FindWebDataFolders(const char* CacheHome, const char* DataHome, const std::string& Home) {
  return {Base(CacheHome, Home, "/.cache"), Base(DataHome, Home, "/.local/share")};
}

void RemoveOldWebDataFolder(const std::string& SettingsFolder) {
  const std::filesystem::path old = std::filesystem::path(SettingsFolder) / "WebKit";
  std::error_code error;
  // The status is that of the entry itself, so a symbolic link named "WebKit" is left alone.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(old, error))) {
    std::filesystem::remove_all(old, error);
  }
}

}  // namespace pevrana
