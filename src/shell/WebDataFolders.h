// Where the page view keeps what it stores for itself: its caches and its website data follow the
// XDG base directories, apart from the settings.
#pragma once

#include <string>

namespace pevrana {

struct TWebDataFolders {
  std::string Cache;  // $XDG_CACHE_HOME/Pevrana, else HOME/.cache/Pevrana
  std::string Data;   // $XDG_DATA_HOME/Pevrana, else HOME/.local/share/Pevrana
};

// The folders for the given values of XDG_CACHE_HOME and XDG_DATA_HOME (null when not set) and the
// home folder. As the XDG base directories say, a value that is not an absolute path is ignored.
TWebDataFolders FindWebDataFolders(const char* CacheHome, const char* DataHome, const std::string& Home);

// Removes the folder "WebKit" of SettingsFolder, where earlier versions kept the view's caches and
// data, when it is there. Nothing else of the settings folder is touched, and an error leaves the
// folder as it was: it is tried again at the next start.
void RemoveOldWebDataFolder(const std::string& SettingsFolder);

}  // namespace pevrana
